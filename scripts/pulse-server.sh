#!/usr/bin/env bash
# pulse-server.sh: a private PulseAudio server with one null sink, for tests
# that listen to the real sound path. Source it, then:
#   pulse_start DIR     starts the server in DIR (socket DIR/native) and exports
#                       PULSE_SERVER and SDL_AUDIODRIVER=pulseaudio; the sink is
#                       "e2e" (s16le, 2 channels, 44.1 kHz), its monitor "e2e.monitor"
#   pulse_stop          ends it; pulse_kill kills it at once (a lost server)
# Runs as root too: XDG_RUNTIME_DIR and HOME point into DIR, so nothing of the
# machine's own sound set-up is touched.

pulse_start() {
  local dir=$1
  mkdir -p "$dir"
  PULSE_DIR=$dir
  XDG_RUNTIME_DIR=$dir HOME=$dir pulseaudio --daemonize=no --exit-idle-time=-1 -n \
    --use-pid-file=no --disable-shm=yes --log-target=stderr \
    --load="module-null-sink sink_name=e2e rate=44100 format=s16le channels=2" \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    >"$dir/server.log" 2>&1 &
  PULSE_PID=$!
  export PULSE_SERVER="unix:$dir/native" SDL_AUDIODRIVER=pulseaudio
  local i ready=0
  for ((i = 0; i < 100; i++)); do
    if [[ -S $dir/native ]] && pactl info >/dev/null 2>&1; then ready=1; break; fi
    if ! kill -0 "$PULSE_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ((!ready)); then
    echo "pulse-server: the server did not start:" >&2
    cat "$dir/server.log" >&2
    return 1
  fi
  # An idle null sink wakes only every 2 s, so a new stream would wait up to
  # that long for its first period. A stream of zeros keeps it running (and
  # adds nothing to the mix); its first wake-up is over after 2 s.
  pacat --playback --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    /dev/zero >>"$dir/server.log" 2>&1 &
  PULSE_KEEPER=$!
  sleep 2.2
}

pulse_stop() {
  if [[ -n ${PULSE_KEEPER:-} ]]; then
    kill "$PULSE_KEEPER" 2>/dev/null
    wait "$PULSE_KEEPER" 2>/dev/null
    PULSE_KEEPER=
  fi
  if [[ -n ${PULSE_PID:-} ]]; then
    kill "$PULSE_PID" 2>/dev/null
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=
  fi
  rm -f "${PULSE_DIR:-/nonexistent}/native"
}

pulse_kill() {
  if [[ -n ${PULSE_PID:-} ]]; then
    kill -9 "$PULSE_PID" 2>/dev/null
    wait "$PULSE_PID" 2>/dev/null
    PULSE_PID=
  fi
  rm -f "${PULSE_DIR:-/nonexistent}/native"
}
