#!/usr/bin/env bash
# run-player-bench.sh [BUILD_DIR] [SECONDS]: the player's CPU use over SECONDS
# (30 by default) of the demo's default file with the null output, and the
# delay from a parameter change to the changed sound at the capture output.
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
bin=$build/bin/player_bench
[[ -x $bin ]] || { echo "run-player-bench: build the target player_bench in $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
COMPRESSOR_DEMO_AUDIO=null "$bin" cpu "$seconds" "$build/Audio/Compressor/Full Mix.wav"
sox -R -n -r 44100 -b 16 -c 2 "$work/tone.wav" synth 10 sine 440 vol 0.1
COMPRESSOR_DEMO_AUDIO="capture:$work/capture.wav" "$bin" delay "$work/tone.wav" "$work/capture.wav"
