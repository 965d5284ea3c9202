#!/usr/bin/env bash
# fuzz-wav.sh [SECONDS]: a longer run of the WAV reader's fuzzer (default one
# hour) in build-fuzz/ (clang, libFuzzer, ASan+UBSan). New inputs that reach new
# code are kept in build-fuzz/wav-corpus/ and reused by the next run; crashes
# land there as crash-* files. Prints the executions that ran.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3600}
cd "$here"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCOMPRESSOR_FUZZ=ON -DCOMPRESSOR_SANITIZE=address -DCOMPRESSOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target wav_fuzz
corpus=build-fuzz/wav-corpus
mkdir -p "$corpus"
cp -n build-fuzz/tests/wav_fuzz/seeds/*.wav "$corpus"/ 2>/dev/null || true
log=build-fuzz/wav-fuzz-long.log
set +e
build-fuzz/bin/wav_fuzz -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$corpus/" "$corpus" >"$log" 2>&1
rc=$?
set -e
grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$log" || true
if ((rc != 0)); then tail -n 60 "$log"; fi
exit $rc
