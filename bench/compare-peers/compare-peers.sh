#!/usr/bin/env bash
# compare-peers.sh RENDER [ROUNDS] [WORKDIR] [BASELINE_RENDER]
#
# Whole-process comparison in one run: a generated 60-second stereo 44.1 kHz
# 16-bit file rendered by compressor-render (the "FM Radio" preset, and a
# 5-band Complex setting in stereo and in mono) and by sox's and ffmpeg's
# mcompand set up as a comparable 4-band compressor. The runs are interleaved
# round by round, so that a busy moment of the machine hits every tool alike;
# the table gives the median wall time of each, the multiple of real time, and
# how many times faster than sox's and ffmpeg's mcompand and than the faster
# of the two it is. The goal line compares the 5-band Complex stereo render
# with the faster peer.
#
# BASELINE_RENDER (optional): a second compressor-render, an earlier build,
# whose two stereo rows join the same rounds, so before and after are
# measured side by side. PIN=CPU runs every command on that processor
# (taskset). sox and ffmpeg are installed (Debian packages) when missing;
# ffmpeg's column is left out where it does not install.
set -euo pipefail
render=${1:?usage: compare-peers.sh RENDER [ROUNDS] [WORKDIR] [BASELINE_RENDER]}
rounds=${2:-9}
work=${3:-$(mktemp -d)}
baseline=${4:-}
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
mono="$work/input-60s-mono.wav"
[[ -s "$mono" ]] || sox "$in" -c 1 "$mono" remix 1,2

# Four bands split at 200 Hz, 1.2 kHz and 5 kHz; every band with 4:1 above -30 dB
# and a 6 dB knee, attack a few ms, release 100-250 ms.
sox_bands=(
  "0.005,0.25 6:-30,-30,0,-22.5" 200
  "0.003,0.15 6:-30,-30,0,-22.5" 1200
  "0.002,0.1 6:-30,-30,0,-22.5" 5000
  "0.001,0.1 6:-30,-30,0,-22.5"
)
ffmpeg_bands="0.005,0.25 6 -90/-90,-30/-30,0/-22.5 200 | 0.003,0.15 6 -90/-90,-30/-30,0/-22.5 1200 | 0.002,0.1 6 -90/-90,-30/-30,0/-22.5 5000 | 0.001,0.1 6 -90/-90,-30/-30,0/-22.5 22000"
five="--set Bands=5 --set Type=Complex --set Border1=150Hz --set Border2=600Hz --set Border3=2500Hz --set Border4=8000Hz"

pin=""
[[ -n "${PIN:-}" ]] && command -v taskset >/dev/null && pin="taskset -c $PIN "

# Rows: the renderer's (kind "render"), then the peers (kind "peer").
names=() commands=() kinds=()
add() { names+=("$1"); kinds+=("$2"); commands+=("$pin$3"); }
add "compressor-render FM Radio" render "$render --quiet --preset 'FM Radio' '$in' '$work/out-radio.wav'"
add "compressor-render 5-band Complex" render "$render --quiet --preset 'FM Radio' $five '$in' '$work/out-five.wav'"
add "  the same, mono" render "$render --quiet --preset 'FM Radio' $five '$mono' '$work/out-five-mono.wav'"
if [[ -n "$baseline" ]]; then
  add "baseline FM Radio" render "$baseline --quiet --preset 'FM Radio' '$in' '$work/out-base-radio.wav'"
  add "baseline 5-band Complex" render "$baseline --quiet --preset 'FM Radio' $five '$in' '$work/out-base-five.wav'"
fi
sox_row=${#names[@]}
add "sox mcompand 4-band" peer "sox -D '$in' '$work/out-sox.wav' mcompand $(printf "'%s' " "${sox_bands[@]}")"
ffmpeg_row=""
if command -v ffmpeg >/dev/null; then
  ffmpeg_row=${#names[@]}
  add "ffmpeg mcompand 4-band" peer "ffmpeg -nostdin -v error -y -i '$in' -af \"mcompand=args='$ffmpeg_bands'\" -c:a pcm_s16le '$work/out-ffmpeg.wav'"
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
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
sox_median=$(median "${times[$sox_row]}")
fastest=$sox_median fastest_name="sox"
if [[ -n "$ffmpeg_row" ]]; then
  ffmpeg_median=$(median "${times[$ffmpeg_row]}")
  if awk -v f="$ffmpeg_median" -v s="$sox_median" 'BEGIN { exit !(f < s) }'; then
    fastest=$ffmpeg_median fastest_name="ffmpeg"
  fi
fi
echo
echo "60 s 44.1 kHz 16-bit (stereo unless said), $rounds interleaved rounds${pin:+, pinned to cpu $PIN}, median wall time"
printf '%-34s %9s %10s %8s %8s %8s\n' "tool" "median s" "x realtime" "x sox" "x ffmpeg" "x faster"
for i in "${!commands[@]}"; do
  m=$(median "${times[$i]}")
  vs_ffmpeg="-"
  [[ -n "$ffmpeg_row" ]] && vs_ffmpeg=$(ratio "$ffmpeg_median" "$m")
  printf '%-34s %9.3f %10.1f %8s %8s %8s\n' "${names[$i]}" "$m" "$(ratio 60 "$m")" \
    "$(ratio "$sox_median" "$m")" "$vs_ffmpeg" "$(ratio "$fastest" "$m")"
done
five_median=$(median "${times[1]}")
mono_median=$(median "${times[2]}")
echo "5-band Complex: $(ratio "$fastest" "$five_median") x the faster peer ($fastest_name; goal 4); mono at $(ratio "$five_median" "$mono_median") x the stereo speed"
for f in out-radio out-five out-five-mono out-sox out-ffmpeg; do
  [[ -f "$work/$f.wav" ]] && printf '%-14s %s\n' "$f" "$(sox "$work/$f.wav" -n stats 2>&1 | awk '/^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 } END { printf "peak %s dB, RMS %s dB", p, r }')"
done
echo "input          $(sox "$in" -n stats 2>&1 | awk '/^RMS lev dB/ { r = $4 } /^Pk lev dB/ { p = $4 } END { printf "peak %s dB, RMS %s dB", p, r }')"
if [[ -n "$baseline" ]]; then
  for f in radio five; do
    if cmp -s "$work/out-$f.wav" "$work/out-base-$f.wav"; then
      echo "out-$f: byte-identical to the baseline's"
    else
      echo "out-$f: DIFFERS from the baseline's"
    fi
  done
fi
