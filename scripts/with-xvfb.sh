#!/usr/bin/env bash
# with-xvfb.sh COMMAND [ARGS...]: runs COMMAND under an X server of its own.
# Picks a free display number, waits until the server answers, exports
# DISPLAY, and stops the server when COMMAND ends (its exit status is kept).
# XVFB_SCREEN (default 1024x768x24) sets the screen.
set -uo pipefail
if (($# == 0)); then
  echo "usage: with-xvfb.sh COMMAND [ARGS...]" >&2
  exit 2
fi
command -v Xvfb >/dev/null || { echo "with-xvfb.sh: Xvfb is not installed (apt-get install xvfb)" >&2; exit 2; }
screen=${XVFB_SCREEN:-1024x768x24}

# A display is free when neither its lock file nor its socket exists; -nolisten
# tcp keeps the server local. Another run may take the same number at the same
# moment, so a server that fails to start makes us try the next one.
pid=""
for ((n = 90 + RANDOM % 400, tries = 0; tries < 40; n++, tries++)); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
  pid=$!
  for ((wait = 0; wait < 100; wait++)); do
    if ! kill -0 "$pid" 2>/dev/null; then pid=""; break; fi
    [[ -e /tmp/.X11-unix/X$n ]] && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break 2
    sleep 0.05
  done
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
  pid=""
done
if [[ -z "$pid" ]]; then
  echo "with-xvfb.sh: could not start Xvfb" >&2
  exit 2
fi
cleanup() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
trap cleanup EXIT
trap 'exit 143' TERM INT
export DISPLAY=":$n"
"$@"
