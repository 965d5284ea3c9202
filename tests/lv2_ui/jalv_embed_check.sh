#!/usr/bin/env bash
# jalv_embed_check.sh BUILD_DIR: the plugin with its UI in a real host (jalv's
# GTK front end) on a JACK dummy server under a private X server; writes a
# screenshot of the host's window to BUILD_DIR/jalv-check/jalv.png, to be
# looked at. Exit status: 0 when the host stayed up with the editor embedded.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
if [[ -z "${DISPLAY:-}" ]]; then exec "$here/scripts/with-xvfb.sh" "$0" "$build"; fi
export LV2_PATH=$build/lib/lv2
server=compressor-check-$$
mkdir -p "$build/jalv-check"
jackd -n "$server" -d dummy -r 48000 -p 1024 >"$build/jalv-check/jackd.log" 2>&1 &
jack=$!
trap 'kill $host $jack 2>/dev/null; wait 2>/dev/null' EXIT
sleep 1.5
JACK_DEFAULT_SERVER=$server jalv.gtk3 urn:compressor-demo:lv2:compressor \
  >"$build/jalv-check/jalv.log" 2>&1 &
host=$!
sleep 5
kill -0 "$host" 2>/dev/null || { echo "jalv.gtk3 ended early, see $build/jalv-check/jalv.log" >&2; exit 1; }
import -window root "$build/jalv-check/jalv.png"
echo "$build/jalv-check/jalv.png"
