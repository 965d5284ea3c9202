#!/usr/bin/env bash
# demo-capture.sh PROGRAM OUTDIR [SECONDS]: runs compressor-demo on the X
# display of the caller with the capture output for SECONDS (default 12),
# then writes OUTDIR/screenshot.png (the whole screen: both windows) and
# leaves the sound it played in OUTDIR/capture.wav. Ends the program the way
# the desktop would (SIGTERM closes its windows).
set -uo pipefail
program=$1
out=$2
seconds=${3:-12}
mkdir -p "$out"
rm -f "$out"/capture*.wav "$out/screenshot.png"
GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 COMPRESSOR_DEMO_AUDIO="capture:$out/capture.wav" \
  "$program" >"$out/demo.log" 2>&1 &
pid=$!
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "demo-capture: compressor-demo ended early (exit $?):" >&2
  cat "$out/demo.log" >&2
  exit 1
fi
import -window root "$out/screenshot.png"
kill -TERM "$pid"
# A message box the program shows (a device that failed) holds it until
# someone answers; the screenshot shows it, and the run ends all the same.
for ((i = 0; i < 100; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "demo-capture: compressor-demo did not end on SIGTERM within 10 s (a message box open?" \
    "see $out/screenshot.png); killed" >&2
  cat "$out/demo.log" >&2
  kill -KILL "$pid"
  wait "$pid"
  exit 1
fi
wait "$pid"
