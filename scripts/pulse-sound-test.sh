#!/usr/bin/env bash
# pulse-sound-test.sh PLAYER: the real sound path. PLAYER is wave_out_play
# (tests/audio_output). Under a private PulseAudio server with a null sink:
#   1. plays test material through CWaveOut on the sdl output while parec
#      records the sink's monitor, captures the same material with the capture
#      output, and matches the two (start offset, correlation, level);
#   2. kills the server while playing: the write ends with "Output-Device
#      removed" in bounded time; with a new server the device plays again.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
player=$(realpath "$1")
source "$here/pulse-server.sh"
work=$(mktemp -d /tmp/pulse-sound.XXXXXX)
recorder=
cleanup() {
  [[ -n $recorder ]] && kill "$recorder" 2>/dev/null
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f $work/server/server.log ]] && tail -5 "$work/server/server.log"; exit 1; }

pulse_start "$work/server" || fail "no PulseAudio server"

# 1. Played through SDL and PulseAudio, recorded from the monitor.
parec -d e2e.monitor --format=s16le --rate=44100 --channels=2 --raw >"$work/rec.raw" &
recorder=$!
sleep 0.3
COMPRESSOR_DEMO_AUDIO=sdl "$player" play 4 || fail "playing through the sdl output"
sleep 0.3
kill "$recorder"; wait "$recorder" 2>/dev/null; recorder=
COMPRESSOR_DEMO_AUDIO="capture:$work/capture.wav" "$player" play 4 || fail "capturing"
"$player" compare "$work/rec.raw" "$work/capture.wav" || fail "the recording does not match the capture"

# 2. The server goes away while playing: one clear failure, soon.
COMPRESSOR_DEMO_AUDIO=sdl "$player" play 30 >"$work/lost.txt" &
playing=$!
sleep 1.5
pulse_kill
start=$(date +%s%N)
wait "$playing"; rc=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
cat "$work/lost.txt"
[[ $rc -eq 3 ]] || fail "exit $rc instead of 3 when the server went away"
grep -q "Output-Device removed\|Output-Device stopped responding" "$work/lost.txt" ||
  fail "no clear failure when the server went away"
((took < 5000)) || fail "took $took ms to notice the lost server"
echo "lost server noticed after $took ms"

# ... and with a server back, the device opens and plays again.
pulse_start "$work/server" || fail "no PulseAudio server the second time"
COMPRESSOR_DEMO_AUDIO=sdl "$player" play 1 || fail "playing again with a server back"
echo "PASS"
