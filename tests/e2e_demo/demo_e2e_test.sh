#!/usr/bin/env bash
# demo_e2e_test.sh PROGRAM AUDIO_DIR OUT_DIR: starts compressor-demo on the
# caller's X display with the capture output and uses it like a person would,
# with xdotool, listening through the capture file:
#   1. "Compressor Demo" (client 615 x 359) and "Compressor Info" appear,
#      both with the program's icon;
#      sound reaches the capture about five seconds after the start;
#   2. Stop silences it, Play starts it again;
#   3. a point dragged into the active curve changes the editor and the sound;
#   4. a preset chosen from the menu changes the editor and the sound; the
#      presets one after another (other band counts and modes) leave no gap
#      in the sound;
#   5. Bypass plays the dry file, sample for sample;
#   6. Open picks another file through the dialog and it plays.
# Screenshots of both windows stay in OUT_DIR (start.png, preset.png).
set -uo pipefail
program=$1
audio=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
wav() { python3 "$here/wav_tools.py" "$@"; }
mkdir -p "$out"
work=$(mktemp -d)
capture="$work/capture.wav"
cleanup() {
  [[ -n "${pid:-}" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAILED: $1"; failures=$((failures + 1)); }
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# Started from a folder of its own: the program finds Audio/ beside its build.
cd "$work"
start=$(date +%s.%N)
GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 COMPRESSOR_DEMO_FILE_CHOOSER=zenity \
  COMPRESSOR_DEMO_AUDIO="capture:$capture" "$program" >"$work/demo.log" 2>&1 &
pid=$!

find_window() {  # find_window NAME: the id of the window, waiting up to 5 s
  local id=""
  for _ in $(seq 50); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [[ -n "$id" ]] && break
    sleep 0.1
  done
  echo "$id"
}
main=$(find_window "Compressor Demo")
info=$(find_window "Compressor Info")
[[ -n "$main" ]] && pass "the main window appears" || { fail "the main window appears"; cat "$work/demo.log"; exit 1; }
[[ -n "$info" ]] && pass "the info window appears" || fail "the info window appears"
for id in "$main" "$info"; do
  check "window $id carries the program's 32 x 32 icon" \
    bash -c "xprop -id '$id' _NET_WM_ICON | grep -q 'Icon (32 x 32)'"
done
eval "$(xdotool getwindowgeometry --shell "$main")"  # X, Y, WIDTH, HEIGHT of the client
check "main window client is 615 x 359 (${WIDTH}x${HEIGHT})" test "$WIDTH" = 615 -a "$HEIGHT" = 359
MX=$X
MY=$Y

# Every playback opens the output anew; the capture output then writes
# capture.2.wav, capture.3.wav, ...: the newest file holds the sound now.
latest() { ls -t "$work"/capture*.wav 2>/dev/null | head -n 1; }
frames() { local f; f=$(latest); [[ -n "$f" && -s "$f" ]] && wav frames "$f" || echo 0; }
# Sound starts: the capture holds more than a block.
first=""
for _ in $(seq 120); do
  if (($(frames) > 1764)); then first=$(date +%s.%N); break; fi
  sleep 0.1
done
if [[ -n "$first" ]]; then
  delay=$(echo "$first - $start" | bc)
  echo "sound after ${delay} s"
  check "sound begins about five seconds after the start" \
    bash -c "(( \$(echo '$delay > 3.5 && $delay < 8.5' | bc) ))"
else
  fail "sound reaches the capture"
fi
sleep 1
import -window root "$out/start.png"

click() {  # click CLIENT_X CLIENT_Y
  xdotool mousemove $((MX + $1)) $((MY + $2)) click 1
  sleep 0.2
}
grows() {  # grows SECONDS: the capture gets longer within that time
  local before file
  before=$(frames)
  file=$(latest)
  sleep "$1"
  [[ "$(latest)" != "$file" ]] || (($(frames) > before))
}

click 90 12  # Stop
sleep 0.5
still() { ! grows "$1"; }
check "Stop silences the output" still 1
click 115 12  # Play
sleep 0.5
check "Play starts it again" grows 1

editor_shot() { import -window "$main" "$work/$1.png"; cp "$work/$1.png" "$out/$1.png"; }
differs() {  # differs A B: more than 100 pixels of the two pictures differ
  local n
  n=$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 | cut -d' ' -f1)
  echo "  $n pixels differ"
  (( ${n%.*} > 100 ))
}
full="$audio/Compressor/Full Mix.wav"
loop=$((376 * 1764))  # the player loops over the first 15.04 s
gain() { wav gain "$(latest)" -22050 0 "$full" "$offset" "$loop"; }
below() { (( $(echo "$1 < $2" | bc) )); }

# Bypass: the last 0.3 s of the capture are the default file itself; where
# they sit in it ties capture frames to file frames for the level checks.
click 10 38
sleep 1.5
offset=$(wav contains "$(latest)" -13230 0 "$full")
check "Bypass plays the dry file, sample for sample" test -n "$offset" -a "$offset" != "not found"
click 10 38
sleep 1.5
init=$(gain)
echo "  the default program: ${init} dB over the file"

# A point pulled down in the middle of the active curve (the diagonal of the
# default program): the band is pressed down, the sound gets quieter.
editor_shot before-drag
cx=468 cy=197  # on the diagonal
xdotool mousemove $((MX + cx)) $((MY + cy)) mousedown 1
for step in 10 20 30 40 50 60 70 80 90; do
  xdotool mousemove $((MX + cx)) $((MY + cy + step))
  sleep 0.05
done
xdotool mouseup 1
sleep 2
editor_shot after-drag
dragged=$(gain)
echo "  after the drag: ${dragged} dB over the file"
check "the dragged point changes the editor" differs before-drag after-drag
check "the dragged point makes the sound quieter" below "$dragged" "$init - 0.3"
check "processed sound is not the dry file" bash -c "! python3 '$here/wav_tools.py' contains '$(latest)' -13230 0 '$full' >/dev/null"

# Preset 4 from the menu (its items are 20 pixels high under the button).
click 590 38
sleep 0.3
click 590 $((46 + 2 + 3 * 20 + 10))
sleep 2
editor_shot after-preset
import -window root "$out/preset.png"
preset=$(gain)
echo "  after \"Acoustic Guitar\": ${preset} dB over the file"
check "the preset changes the editor" differs after-drag after-preset
check "the preset changes the sound" bash -c "(( \$(echo 'd = $preset - $dragged; d > 1 || d < -1' | bc) ))"

# The four presets in a row, 0.6 s apart: band counts and modes change while
# it plays. The sound of those seconds holds no run of silence longer than
# the file's own.
for item in 0 1 2 3; do
  click 590 38
  click 590 $((46 + 2 + item * 20 + 10))
  sleep 0.4
done
sleep 1.5
own=$(wav gap "$full" 0 "$loop")
heard=$(wav gap "$(latest)" -$((5 * 44100)) 0)
echo "  longest silence while the presets change: $heard frames (the file's own: $own)"
check "changing presets leaves no gap in the sound" test "$heard" -le $((own > 16 ? own : 16))

# Open: the chooser takes a typed path; the new file plays (dry, to compare it).
drums="$audio/Larkspur/Drums.wav"
click 10 38  # Bypass on, to find the new file in the sound
click 12 12  # Open
chooser=""
for _ in $(seq 50); do
  chooser=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -n 1)
  [[ -n "$chooser" ]] && break
  sleep 0.1
done
if [[ -n "$chooser" ]]; then
  sleep 0.8
  # Without a window manager nobody gives the chooser the focus: take it.
  xdotool windowfocus --sync "$chooser"
  sleep 0.2
  xdotool type --delay 5 "$drums"
  sleep 0.3
  import -window root "$out/open.png"
  xdotool key Return
  sleep 2.5
  check "Open plays the chosen file" wav contains "$(latest)" -13230 0 "$drums"
else
  fail "the Open dialog appears"
fi

kill -TERM "$pid"
wait "$pid"
code=$?
pid=""
check "the program ends cleanly on SIGTERM (exit $code)" test "$code" = 0
exit $((failures > 0))
