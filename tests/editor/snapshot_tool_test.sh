#!/usr/bin/env bash
# snapshot_tool_test.sh EDITOR_SNAPSHOT ACTIONS: pictures of the default
# program and of each factory preset, a scripted drag pictured halfway, the
# program it exported, and refusals of bad usage.
set -uo pipefail
tool=$1
actions=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
picture() {  # picture FILE: a 615 x 312 PNG
  [[ "$(identify -format '%wx%h' "$1" 2>/dev/null)" == 615x312 ]] || fail "$1 is no 615 x 312 picture"
}

"$tool" default.png || fail "default program"
picture default.png
for n in 1 2 3 4; do
  "$tool" --preset "$n" --level -12 "preset$n.png" || fail "preset $n"
  picture "preset$n.png"
done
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

for bad in "--level 5 x.png" "--preset 9 x.png" "--set Bands=9 x.png" "--frobnicate x.png"; do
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
