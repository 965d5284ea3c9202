#!/usr/bin/env bash
# install_test.sh BUILD PREFIX: installs BUILD under PREFIX and checks what
# landed there: both programs, the demo audio, the desktop entry, the icon in
# every hicolor size (square PNGs of that size), and the metainfo; the desktop
# entry and the metainfo must pass their validators.
set -uo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install"; exit 1; }

failures=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
check "compressor-demo installed" test -x "$prefix/bin/compressor-demo"
check "compressor-render installed" test -x "$prefix/bin/compressor-render"
check "the default file installed" test -s "$prefix/share/compressor-demo/Audio/Compressor/Full Mix.wav"
check "the Open dialog's folder installed" test -d "$prefix/share/compressor-demo/Audio/Larkspur"
desktop="$prefix/share/applications/compressor-demo.desktop"
metainfo="$prefix/share/metainfo/org.compressordemo.CompressorDemo.metainfo.xml"
check "desktop entry valid" desktop-file-validate "$desktop"
check "metainfo valid" appstreamcli validate --no-net "$metainfo"
check "desktop entry starts the installed program" grep -qx 'Exec=compressor-demo' "$desktop"
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/compressor-demo.png"
  check "icon ${size}x${size}" bash -c "[[ \$(identify -format '%wx%h' '$icon') == ${size}x${size} ]]"
done
check "the renderer runs from elsewhere" bash -c \
  "cd /tmp && '$prefix/bin/compressor-render' --help"
exit $((failures > 0))
