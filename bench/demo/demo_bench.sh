#!/usr/bin/env bash
# demo_bench.sh PROGRAM [SECONDS]: the whole program's costs, measured from
# outside on the X display of the caller (run it under scripts/with-xvfb.sh):
#   - start to the first painted window: from launch until the toolbar's
#     pixels are on the screen (polled with import, so an upper bound within
#     one poll, about 20 ms);
#   - CPU use over SECONDS (default 30) of playback with the editor idle,
#     from the process's user and system time in /proc (target < 3 % of one core);
#   - peak memory, the resident high-water mark VmHWM (target < 60 MB).
# Prints one line per figure.
set -uo pipefail
program=$1
seconds=${2:-30}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

now_ms() { date +%s%3N; }
start=$(now_ms)
COMPRESSOR_DEMO_AUDIO=null "$program" >"$work/log" 2>&1 &
pid=$!
painted=""
for _ in $(seq 500); do
  id=$(xdotool search --name '^Compressor Demo$' 2>/dev/null | head -n 1)
  if [[ -n "$id" ]]; then
    # A pixel of the toolbar strip's title: the strip is on the screen.
    colour=$(import -window "$id" -crop 1x1+300+2 -depth 8 txt:- 2>/dev/null | tail -n 1)
    if [[ -n "$colour" && "$colour" != *"#000000"* ]]; then painted=$(now_ms); break; fi
  fi
  sleep 0.005
done
[[ -n "$painted" ]] || { echo "demo_bench: no painted window appeared" >&2; exit 1; }
echo "start to first painted window: $((painted - start)) ms (target < 300 ms)"

sleep 7  # the start delays: playback runs from about 5 s on
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
s0=$(now_ms)
sleep "$seconds"
t1=$(ticks)
s1=$(now_ms)
cpu=$(echo "scale=2; 100 * ($t1 - $t0) / $hz / (($s1 - $s0) / 1000)" | bc)
echo "CPU over ${seconds} s of playback, editor idle: ${cpu} % of one core (target < 3 %)"
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
echo "peak memory: $((hwm / 1024)) MB (VmHWM $hwm kB, target < 60 MB)"
