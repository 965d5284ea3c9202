#!/usr/bin/env bash
# editor_window_test.sh EDITOR_SNAPSHOT [SCALE]: runs "EDITOR_SNAPSHOT --window"
# on the X display of the caller and drags it like a user, with xdotool:
#   0. at a display scale (COMPRESSOR_DEMO_SCALE=SCALE, default 1) the window
#      is SCALE times the size of the headless picture at scale 1, and every
#      place below is its panel pixel times SCALE on the screen;
#   1. the lowest inner border of the Frequency Bands display to the right; a
#      screenshot taken while the button is still down shows the handle where
#      the mouse is and no longer where it was;
#   2. a point into the middle of the active band's characteristic (a press on
#      the line inserts one) and down; the screenshot during the drag shows
#      its handle under the mouse;
#   3. the window closed (SIGTERM): the exported program holds the new border
#      and a curve of three points.
# Places are panel pixels of the default program (3 bands, band 1 active).
set -uo pipefail
program=$1
scale=${2:-1}
work=$(mktemp -d)
pid=""
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# dev PANEL_PIXEL: the screen pixel in the middle of that panel pixel's block.
dev() { awk -v v="$1" -v s="$scale" 'BEGIN { print int(v * s + s / 2) }'; }

"$program" "$work/plain.png" || { echo "FAILED: no headless picture"; exit 1; }
read -r plain_w plain_h < <(identify -format '%w %h' "$work/plain.png")

COMPRESSOR_DEMO_SCALE=$scale GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
  "$program" --window --export-program "$work/out.program" &
pid=$!

wid=""
for _ in $(seq 80); do
  wid=$(xdotool search --name "Compressor editor" 2>/dev/null | head -n 1)
  [[ -n "$wid" ]] && break
  sleep 0.1
done
[[ -n "$wid" ]] || { echo "FAILED: no window appeared"; exit 1; }
want_w=$(awk -v v="$plain_w" -v s="$scale" 'BEGIN { print int(v * s) }')
want_h=$(awk -v v="$plain_h" -v s="$scale" 'BEGIN { print int(v * s) }')
# The window may be mapped before it takes its size: wait for it (5 s at most).
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y of the client area
  [[ "$WIDTH" == "$want_w" && "$HEIGHT" == "$want_h" ]] && break
  sleep 0.1
done
sleep 0.5 # the first paint

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
if [[ "$WIDTH" != "$want_w" || "$HEIGHT" != "$want_h" ]]; then
  fail "window is ${WIDTH}x$HEIGHT at scale $scale, expected ${want_w}x$want_h"
else
  echo "ok: window ${WIDTH}x$HEIGHT at scale $scale"
fi
shot() { import -window root "$work/shot.png" 2>/dev/null; }
# grey_near CLIENT_X CLIENT_Y: whether a handle-grey pixel (r = g = b >= 140)
# lies within 4 pixels of that client point in the last screenshot.
grey_near() {
  local n x y r
  x=$(dev "$1") y=$(dev "$2") r=$(dev 4)
  n=$(convert "$work/shot.png" -crop $((2 * r + 1))x$((2 * r + 1))+$((X + x - r))+$((Y + y - r)) \
        +repage -fx 'r==g && g==b && r>=0.55 ? 1 : 0' -format '%[fx:int(mean*1000+0.5)]' info:)
  ((n > 0))
}
move() {  # move CLIENT_X CLIENT_Y (panel pixels)
  xdotool mousemove $((X + $(dev "$1"))) $((Y + $(dev "$2")))
  sleep 0.15
}

# 1. The border between bands 0 and 1, at 256 Hz: its handle sits where the
#    two bands hand over, a little above.
move 150 190
shot
grey_near 150 190 || fail "no border handle at its starting place"
xdotool mousedown 1
sleep 0.15
for x in 160 170 180 190 200; do move "$x" 190; done
sleep 0.3
shot  # the button is still down
grey_near 200 190 || fail "during the drag the border handle is not under the mouse"
grey_near 150 190 && fail "during the drag the border handle is still at its old place"
xdotool mouseup 1
sleep 0.3
echo "ok: border dragged"

# 2. A new point on the active band's straight line, dragged down.
move 469 151
xdotool mousedown 1
sleep 0.15
for y in 160 170 180 185; do move 469 "$y"; done
sleep 0.3
shot
grey_near 469 185 || fail "during the drag the curve point's handle is not under the mouse"
xdotool mouseup 1
sleep 0.3
echo "ok: curve point dragged"

# 3. Close; the program is written on the way out.
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=""
((rc == 0)) || fail "exit code $rc after SIGTERM"
[[ -s "$work/out.program" ]] || { fail "no exported program"; exit 1; }
size=$(stat -c %s "$work/out.program")
((size == 1424)) || fail "exported program has $size bytes"
# Border1 is the third unit value (byte 28 + 8); band 1's point count sits at
# 60 + 260 + 256.
border=$(od -An -t f4 -j 36 -N 4 "$work/out.program" | tr -d ' ')
count=$(od -An -t d4 -j 576 -N 4 "$work/out.program" | tr -d ' ')
awk -v b="$border" 'BEGIN { exit !(b > 9.5 && b < 10.8) }' || fail "Border1 is $border, expected about 10.1"
[[ "$count" == 3 ]] || fail "band 1's curve has $count points, expected 3"
echo "exported: Border1 $border, band 1 points $count"
((failures == 0)) && echo "all checks passed"
exit $((failures > 0))
