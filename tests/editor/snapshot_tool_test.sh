#!/usr/bin/env bash
# snapshot_tool_test.sh EDITOR_SNAPSHOT ACTIONS: pictures of the default
# program and of each factory preset, at scale 1 and at the display scales, a
# scripted drag pictured halfway, the program it exported (the same at scale
# 2: the actions are in layout pixels), and refusals of bad usage.
set -uo pipefail
tool=$1
actions=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
picture() {  # picture FILE [SIZE]: a 615 x 312 PNG, or of SIZE
  local want=${2:-615x312}
  [[ "$(identify -format '%wx%h' "$1" 2>/dev/null)" == "$want" ]] || fail "$1 is no $want picture"
}

"$tool" default.png || fail "default program"
picture default.png
for n in 1 2 3 4; do
  "$tool" --preset "$n" --level -12 "preset$n.png" || fail "preset $n"
  picture "preset$n.png"
done
for scale in 1.5:922x468 2:1230x624 3:1845x936; do
  "$tool" --scale "${scale%%:*}" "scale-${scale%%:*}.png" || fail "scale ${scale%%:*}"
  picture "scale-${scale%%:*}.png" "${scale#*:}"
done
COMPRESSOR_DEMO_SCALE=2 "$tool" env-scale.png || fail "scale from the environment"
picture env-scale.png 1230x624
COMPRESSOR_DEMO_SCALE=2 "$tool" --scale 1 option-scale.png || fail "--scale over the environment"
picture option-scale.png
# At scale 2 the panel's pixels are drawn at the scale, not enlarged: the
# picture is not the plain one with every pixel doubled.
convert default.png -scale 200% doubled.png
differing=$(compare -metric AE scale-2.png doubled.png null: 2>&1)
awk -v n="$differing" 'BEGIN { exit !(n > 20000) }' ||
  fail "the picture at scale 2 is the plain one enlarged ($differing pixels differ)"
"$tool" --preset "Electric Bass" --set Gain=-3 --set Border1=200Hz --export-program set.program || fail "settings"
gain=$(od -An -t f4 -j 0 -N 4 set.program | tr -d ' ')
[[ "$gain" == 0.375 ]] || fail "Gain=-3 exported as normalised $gain"

"$tool" --actions "$actions" --export-program drag.program after.png || fail "actions"
picture drag-border.png
picture drag-curve.png
picture after.png
cmp -s drag-border.png after.png && fail "the picture during the drag equals the one after it"
border=$(od -An -t f4 -j 36 -N 4 drag.program | tr -d ' ')
count=$(od -An -t d4 -j 576 -N 4 drag.program | tr -d ' ')
gain=$(od -An -t f4 -j 0 -N 4 drag.program | tr -d ' ')
awk -v b="$border" 'BEGIN { exit !(b > 9.5 && b < 10.8) }' || fail "Border1 is $border after the drag"
[[ "$count" == 3 ]] || fail "band 1 has $count points after the drag"
awk -v g="$gain" 'BEGIN { exit !(g > 0.5615 && g < 0.5635) }' || fail "gain $gain after three wheel notches"
mkdir scaled && (cd scaled && "$tool" --scale 2 --actions "$actions" --export-program drag.program after.png) ||
  fail "actions at scale 2"
picture scaled/drag-border.png 1230x624
cmp -s drag.program scaled/drag.program || fail "the same actions at scale 2 made another program"

for bad in "--level 5 x.png" "--preset 9 x.png" "--set Bands=9 x.png" "--frobnicate x.png" \
  "--scale 4 x.png" "--scale two x.png"; do
  # shellcheck disable=SC2086
  "$tool" $bad 2>/dev/null
  [[ $? == 2 ]] || fail "'$bad' is not refused as bad usage"
done
printf 'press 1\n' > bad.actions
"$tool" --actions bad.actions x.png 2>/dev/null
[[ $? == 2 ]] || fail "a bad actions file is not refused"
[[ -e x.png ]] && fail "a refused run wrote a picture"
((failures == 0)) && echo "all checks passed"
exit $((failures > 0))
