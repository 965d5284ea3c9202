#!/usr/bin/env bash
# run.sh: installs what is missing, builds, and runs the program's main job:
#   1. the offline renderer: a short synthesized mix is run through the
#      "FM Radio" preset and a 5-band Complex setting, and the levels before
#      and after are printed;
#   2. the demo: with a display it opens its windows and plays until you close
#      it; without one it says so and runs for about 12 s on an X server of its
#      own with the capture output, then prints where a screenshot of both
#      windows and the sound it played went, with the sound's levels.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh
bash scripts/build.sh build

render=build/bin/compressor-render
out=build/demo
mkdir -p "$out"
# A plucked bass and fifth with a noise hit, twenty half-second notes: 10 s,
# stereo, 16 bit.
sox -q -n -r 44100 -b 16 "$out/mix.wav" \
  synth 0.5 pluck A2 pluck E3 pinknoise remix 1v0.6,2v0.4,3v0.08 1v0.4,2v0.6,3v0.08 \
  fade 0 0.5 0.45 repeat 19 gain -n -3
"$render" --quiet --preset "FM Radio" "$out/mix.wav" "$out/mix-fm-radio.wav"
"$render" --quiet --set Bands=5 --set Type=Complex --set Gain=3 --set Limiter=On \
  "$out/mix.wav" "$out/mix-5-band-complex.wav"

for f in mix mix-fm-radio mix-5-band-complex; do
  printf '%-22s' "$f.wav"
  sox "$out/$f.wav" -n stats 2>&1 | awk '/^(Pk lev dB|RMS lev dB)/ {printf "  %s %s", $1" "$2" "$3, $4}'
  echo
done
echo "rendered files are in $out; executables in build/bin"

levels() {  # levels FILE: peak and RMS level, as sox measures them
  sox "$1" -n stats 2>&1 | awk '/^(Pk lev dB|RMS lev dB)/ {printf "  %s %s", $1" "$2" "$3, $4}'
  echo
}
demo=build/bin/compressor-demo
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] && { [[ -z "${DISPLAY:-}" ]] || xdpyinfo >/dev/null 2>&1; }; then
  echo "starting compressor-demo (close its main window to end it)"
  exec "$demo"
fi
echo "no display found: running compressor-demo for 12 s on a virtual X server," \
  "with the capture output instead of a sound card"
shots=build/demo-run
bash scripts/with-xvfb.sh bash scripts/demo-capture.sh "$demo" "$shots" 12
echo "screenshot of both windows: $shots/screenshot.png"
for f in "$shots"/capture*.wav; do
  printf '%s' "captured sound: $f"
  levels "$f"
done
