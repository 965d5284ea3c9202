#!/usr/bin/env bash
# installed_demo_test.sh BUILD PREFIX DEMO_CAPTURE: installs BUILD under PREFIX
# (a prefix the build was not configured for), starts the installed
# compressor-demo from an empty folder for 8 s with the capture output, and
# checks that it played the installed default file (sound with a level).
set -uo pipefail
build=$1
prefix=$2
capture_script=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }
elsewhere=$(mktemp -d)
trap 'rm -rf "$elsewhere"' EXIT
cd "$elsewhere"
bash "$capture_script" "$prefix/bin/compressor-demo" "$elsewhere/out" 8 || exit 1
rms=$(sox "$elsewhere/out/capture.wav" -n stats 2>&1 | awk '/^RMS lev dB/ {print $4}')
seconds=$(soxi -D "$elsewhere/out/capture.wav")
echo "captured ${seconds} s at RMS ${rms} dB"
if [[ "$rms" != "-inf" ]] && (($(echo "$seconds > 1 && $rms > -60" | bc))); then
  echo "ok: the installed program plays its own audio from another folder"
else
  echo "FAILED: no sound from the installed program"
  exit 1
fi
