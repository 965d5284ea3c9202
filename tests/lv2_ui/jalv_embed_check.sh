#!/usr/bin/env bash
# jalv_embed_check.sh BUILD_DIR: the plugin with its UI in a real host, jalv's
# GTK front end, on a JACK dummy server under a private X server:
#   - the editor is embedded in the host's window (screenshot, to be looked
#     at: BUILD_DIR/jalv-check/embedded.png and edited.png);
#   - a drag on the Output dial changes the Gain the host holds, and a curve
#     point drawn reaches the plugin: the state the host saves (File > Save
#     As) has the new Gain and the drawn point in its program chunk;
#   - the host ends cleanly when told to quit (our UI leaves the process's
#     shared libraries as it found them).
# Exit status 0 when all holds; the reasons on stderr otherwise.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
if [[ -z "${DISPLAY:-}" ]]; then exec "$here/scripts/with-xvfb.sh" "$0" "$build"; fi
for tool in jalv.gtk3 jackd xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "jalv_embed_check: $tool is missing" >&2; exit 2; }
done
export LV2_PATH=$build/lib/lv2 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
out=$build/jalv-check
rm -rf "$out" && mkdir -p "$out"
export JACK_DEFAULT_SERVER=compressor-check-$$
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$out/jackd.log" 2>&1 &
jack=$!
host=""
finish() {
  [[ -n "$host" ]] && kill -9 "$host" 2>/dev/null
  kill "$jack" 2>/dev/null
  wait 2>/dev/null
}
trap finish EXIT
fail() { echo "jalv_embed_check: $*" >&2; exit 1; }
sleep 1.5

# The host's working folder is where its Save As dialog starts.
(cd "$out" && exec jalv.gtk3 urn:compressor-demo:lv2:compressor) >"$out/jalv.log" 2>&1 &
host=$!
for ((i = 0; i < 100; i++)); do
  top=$(xdotool search --name "Compressor Demo five-band compressor" 2>/dev/null | head -n 1)
  [[ -n "$top" ]] && break
  sleep 0.1
done
[[ -n "$top" ]] || fail "no host window (see $out/jalv.log)"
sleep 1.5
kill -0 "$host" 2>/dev/null || fail "jalv.gtk3 ended (see $out/jalv.log)"
import -window root "$out/embedded.png"

# Our window: the descendant of the host's window made by another client
# (the UI's own connection: its resource ids have another base). Where it is
# on the screen gives the editor's coordinates.
read -r ex ey < <(xwininfo -tree -id "$top" | python3 -c '
import re, sys
top = int(sys.argv[1], 0)
for line in sys.stdin:
    m = re.match(r"\s+(0x[0-9a-f]+) .* \d+x\d+\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
    if m and int(m.group(1), 16) >> 21 != top >> 21:
        print(m.group(2), m.group(3))
        break
' "$top")
[[ -n "${ex:-}" ]] || fail "the editor's window is not in the host's window"
at() { echo $((ex + $1)) $((ey + $2)); }

# The Output dial (centre 259, 53), from its top towards its right; a point
# drawn on the active band's line.
xdotool mousemove $(at 259 45); sleep 0.3; xdotool mousedown 1; sleep 0.2
for p in "263 46" "267 48" "270 52" "271 57"; do xdotool mousemove $(at $p); sleep 0.15; done
xdotool mouseup 1; sleep 0.5
xdotool mousemove $(at 469 151); sleep 0.3; xdotool mousedown 1; sleep 0.2
xdotool mousemove $(at 469 160); sleep 0.15; xdotool mousemove $(at 469 185); sleep 0.2
xdotool mouseup 1; sleep 1
import -window root "$out/edited.png"

# File > Save As: the dialog opens with the name field focused.
xdotool mousemove 19 12 click 1; sleep 1
xdotool mousemove 40 36 click 1; sleep 1.5
xdotool type --delay 40 saved; sleep 0.3; xdotool key Return
for ((i = 0; i < 50; i++)); do [[ -s "$out/saved/state.ttl" ]] && break; sleep 0.1; done
[[ -s "$out/saved/state.ttl" ]] || fail "the host saved no state"

kill -TERM "$host"
for ((i = 0; i < 50; i++)); do kill -0 "$host" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$host" 2>/dev/null; then fail "jalv.gtk3 did not end when told to"; fi
wait "$host"
rc=$?
host=""
((rc == 0)) || fail "jalv.gtk3 ended with status $rc (see $out/jalv.log)"

# The saved state: the Gain port and the program chunk's curves.
python3 - "$out/saved/state.ttl" <<'EOF' || exit 1
import base64, re, struct, sys
text = open(sys.argv[1]).read()
gain = re.search(r'lv2:symbol "Gain" ;\s*pset:value ([-0-9.e]+)', text)
program = re.search(r'#program>\s*"+([A-Za-z0-9+/=\s]+)"+\^\^xsd:base64Binary', text)
if not gain or not program:
    sys.exit("jalv_embed_check: the saved state has no Gain or no program")
if abs(float(gain.group(1))) < 0.5:
    sys.exit("jalv_embed_check: the dial drag did not change the Gain (%s)" % gain.group(1))
chunk = base64.b64decode("".join(program.group(1).split()))
counts = [struct.unpack_from("<i", chunk, 60 + 260 * band + 256)[0] for band in range(5)]
if len(chunk) not in (1360, 1424) or max(counts) < 3:
    sys.exit("jalv_embed_check: the drawn point is not in the saved curves (%s)" % counts)
print("saved: Gain %s dB, points per band %s" % (gain.group(1), counts))
EOF
echo "jalv_embed_check: pictures in $out"
