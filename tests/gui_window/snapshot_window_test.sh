#!/usr/bin/env bash
# snapshot_window_test.sh GUI_SNAPSHOT: runs "GUI_SNAPSHOT --window" on the
# X display of the caller and clicks through it like a user:
#   1. the panel shows with the first switch off;
#   2. a click on the badge opens the popup picture over the panel;
#   3. a click beside the open picture does nothing, a click inside it
#      closes it and the panel is repainted;
#   4. a left click turns the first switch on; a right click leaves the
#      second as it is, a left click turns it off.
# Every check reads a pixel of a screenshot of the whole screen.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 "$program" --window &
pid=$!

wid=""
for _ in $(seq 50); do
  wid=$(xdotool search --name "Toolkit snapshot" 2>/dev/null | head -n 1)
  [[ -n "$wid" ]] && break
  sleep 0.1
done
[[ -n "$wid" ]] || { echo "no window appeared"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"  # X, Y of the client area

failures=0
# pixel CLIENT_X CLIENT_Y: "r,g,b" of the screen under that client point.
pixel() {
  import -window root "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -format "%[fx:int(255*p{$((X + $1)),$((Y + $2))}.r)],%[fx:int(255*p{$((X + $1)),$((Y + $2))}.g)],%[fx:int(255*p{$((X + $1)),$((Y + $2))}.b)]" info:
}
# expect WHAT CLIENT_X CLIENT_Y R,G,B [not]: waits up to 2 s for the colour.
expect() {
  local what=$1 x=$2 y=$3 want=$4 negate=${5:-}
  local got=""
  for _ in $(seq 20); do
    got=$(pixel "$x" "$y")
    if [[ -z "$negate" && "$got" == "$want" ]] || [[ -n "$negate" && "$got" != "$want" ]]; then
      echo "ok: $what"
      return
    fi
    sleep 0.1
  done
  echo "FAILED: $what: pixel ($x, $y) is $got, expected ${negate:+not }$want"
  failures=$((failures + 1))
}
click() {  # click CLIENT_X CLIENT_Y BUTTON
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.1
  xdotool click "$3"
}

off_knob=230,230,235  # left part of a switch that is off
on_body=40,160,70     # the same spot of a switch that is on
about=245,240,225

expect "first switch starts off" 21 72 $off_knob
expect "second switch starts on" 21 92 $on_body
click 540 285 1
expect "popup picture open" 300 150 $about
click 21 72 1  # outside the open picture: nobody reacts
expect "popup stays open on a click outside it" 300 150 $about
expect "switch beside the open picture untouched" 21 72 $off_knob
click 300 150 1  # inside the picture: closes it
expect "popup picture closed" 300 150 $about not
click 21 72 1
expect "left click turns the first switch on" 21 72 $on_body
click 21 92 3
sleep 0.3  # time for a change that must not come
expect "right click leaves the second switch on" 21 92 $on_body
click 21 92 1
expect "left click turns the second switch off" 21 92 $off_knob
click 21 112 1
expect "disabled switch stays on" 21 112 $on_body

kill -TERM "$pid"
wait "$pid"
rc=$?
((rc == 0)) || { echo "FAILED: exit code $rc after SIGTERM"; failures=$((failures + 1)); }
pid=""
((failures == 0)) && echo "all checks passed"
exit $((failures > 0))
