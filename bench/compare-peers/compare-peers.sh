#!/usr/bin/env bash
# compare-peers.sh RENDER [ROUNDS] [WORKDIR]
#
# Whole-process comparison in one run: a generated 60-second stereo 44.1 kHz
# 16-bit file rendered by compressor-render (the "FM Radio" preset, and a
# 5-band Complex setting) and by sox's and ffmpeg's mcompand set up as a
# comparable 4-band compressor. The runs are interleaved round by round, so
# that a busy moment of the machine hits every tool alike; the table gives the
# median wall time of each and how many times faster than sox's mcompand it is.
# sox and ffmpeg are installed (Debian packages) when missing; ffmpeg's row is
# left out where it does not install.
set -euo pipefail
render=${1:?usage: compare-peers.sh RENDER [ROUNDS] [WORKDIR]}
rounds=${2:-7}
work=${3:-$(mktemp -d)}
mkdir -p "$work"

install_missing() {
  local missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  ((${#missing[@]} == 0)) && return 0
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "compare-peers: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null ||
    { $sudo apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive \
        $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; } || true
}
install_missing sox ffmpeg
command -v sox >/dev/null || { echo "compare-peers: sox is needed" >&2; exit 1; }

in="$work/input-60s.wav"
if [[ ! -s "$in" ]]; then
  # Music-like material: a bass line, a chord, noise bursts like drums.
  sox -n -r 44100 -b 16 -c 2 "$in" synth 60 sine 55 sine 220 pinknoise \
    tremolo 2 90 remix 1,2 2,3 gain -n -3
fi

# Four bands split at 200 Hz, 1.2 kHz and 5 kHz; every band with 4:1 above -30 dB
# and a 6 dB knee, attack a few ms, release 100-250 ms.
sox_bands=(
  "0.005,0.25 6:-30,-30,0,-22.5" 200
  "0.003,0.15 6:-30,-30,0,-22.5" 1200
  "0.002,0.1 6:-30,-30,0,-22.5" 5000
  "0.001,0.1 6:-30,-30,0,-22.5"
)
ffmpeg_bands="0.005,0.25 6 -90/-90,-30/-30,0/-22.5 200 | 0.003,0.15 6 -90/-90,-30/-30,0/-22.5 1200 | 0.002,0.1 6 -90/-90,-30/-30,0/-22.5 5000 | 0.001,0.1 6 -90/-90,-30/-30,0/-22.5 22000"

names=("compressor-render FM Radio" "compressor-render 5-band Complex" "sox mcompand 4-band")
commands=(
  "$render --quiet --preset 'FM Radio' '$in' '$work/out-radio.wav'"
  "$render --quiet --preset 'FM Radio' --set Bands=5 --set Type=Complex --set Border1=150Hz --set Border2=600Hz --set Border3=2500Hz --set Border4=8000Hz '$in' '$work/out-five.wav'"
  "sox -D '$in' '$work/out-sox.wav' mcompand $(printf "'%s' " "${sox_bands[@]}")"
)
if command -v ffmpeg >/dev/null; then
  names+=("ffmpeg mcompand 4-band")
  commands+=("ffmpeg -nostdin -v error -y -i '$in' -af \"mcompand=args='$ffmpeg_bands'\" -c:a pcm_s16le '$work/out-ffmpeg.wav'")
fi

now() { date +%s.%N; }
declare -A times
for ((round = 1; round <= rounds; ++round)); do
  for i in "${!commands[@]}"; do
    start=$(now)
    if ! bash -c "${commands[$i]}" >"$work/run.log" 2>&1; then
      echo "compare-peers: '${names[$i]}' failed:" >&2; cat "$work/run.log" >&2; exit 1
    fi
    end=$(now)
    times[$i]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f ", b - a }')"
  done
done

median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
sox_median=$(median "${times[2]}")
echo
echo "60 s stereo 44.1 kHz 16-bit, $rounds interleaved rounds, median wall time"
printf '%-34s %10s %18s\n' "tool" "median s" "x faster than sox"
for i in "${!commands[@]}"; do
  m=$(median "${times[$i]}")
  printf '%-34s %10.3f %18.2f\n' "${names[$i]}" "$m" "$(awk -v s="$sox_median" -v m="$m" 'BEGIN { print s / m }')"
done
for f in out-radio out-five out-sox out-ffmpeg; do
  [[ -f "$work/$f.wav" ]] && printf '%-14s %s\n' "$f" "$(sox "$work/$f.wav" -n stats 2>&1 | awk '/^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 } END { printf "peak %s dB, RMS %s dB", p, r }')"
done
echo "input          $(sox "$in" -n stats 2>&1 | awk '/^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 } END { printf "peak %s dB, RMS %s dB", p, r }')"
