#!/usr/bin/env bash
# lv2bench.sh BUNDLE: runs lv2bench on the compressor in BUNDLE with host
# blocks of several sizes (default controls: 3 bands, Complex) and prints
# the time and how many times faster than real time (44.1 kHz) it runs.
set -euo pipefail
bundle=$1
uri=urn:compressor-demo:lv2:compressor
frames=4410000  # 100 s at 44.1 kHz
export LV2_PATH
LV2_PATH=$(dirname "$bundle")
command -v lv2bench >/dev/null || { echo "lv2bench is missing (deps/lv2.txt)"; exit 1; }
printf '%-12s %12s %14s\n' "host block" "seconds" "x real time"
for block in 1 64 512 1764 4096 8192; do
  n=$frames
  ((block == 1)) && n=441000  # one frame per run is slow; 10 s
  seconds=$(lv2bench -b "$block" -n "$n" "$uri" | awk -v u="$uri" '$2 == u { print $1 }')
  [[ -n "$seconds" ]] || { echo "lv2bench did not run the plugin"; exit 1; }
  awk -v b="$block" -v s="$seconds" -v n="$n" \
    'BEGIN { printf "%-12d %12.4f %14.1f\n", b, s, (n / 44100.0) / s }'
done
