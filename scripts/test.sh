#!/usr/bin/env bash
# test.sh: installs what is missing, builds, and runs every test suite:
#   build/        gcc, warnings as errors: unit, gui (headless) and e2e (Xvfb) tests
#   build-asan/   AddressSanitizer+UBSan, leak detection on: the same suites again
#   build-tsan/   ThreadSanitizer: the concurrency stress tests
#   build-fuzz/   clang, libFuzzer with ASan+UBSan: short fuzzing runs
# Ends with one line "N passed, N failed" over all suites.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
passed=0 failed=0 status=0

# run_ctest DIR ARGS...: runs ctest, adds its counts to the totals.
run_ctest() {
  local dir=$1; shift
  local log
  log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -n "$line" ]]; then
    local bad total
    bad=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  fi
  rm -f "$log"
  if ((rc != 0)) && ! grep -q 'No tests were found' <<<"$line"; then status=1; fi
}

step() { printf '\n=== %s ===\n' "$*"; }

step "code style"
if bash scripts/check-format.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi

step "build (warnings as errors)"
if bash scripts/build.sh build -DCOMPRESSOR_WERROR=ON; then
  step "unit and gui tests"
  run_ctest build -L '^(unit|gui)$'
  step "end-to-end tests (Xvfb)"
  # Each e2e test starts its own X server (scripts/with-xvfb.sh).
  run_ctest build -L '^e2e$' -j 2 --no-tests=ignore
else
  echo "build failed"; status=1
fi

step "AddressSanitizer+UBSan build"
# Leaks count as failures; tests/lsan.supp names the system libraries whose
# own leaks are not ours (and nothing of this project).
if cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMPRESSOR_SANITIZE=address \
     -DCOMPRESSOR_BUILD_BENCH=OFF >/dev/null &&
   cmake --build build-asan -j "$jobs"; then
  export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
  export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  step "unit and gui tests (ASan+UBSan)"
  run_ctest build-asan -L '^(unit|gui)$'
  step "end-to-end tests (ASan+UBSan, Xvfb)"
  run_ctest build-asan -L '^e2e$' -j 2 --no-tests=ignore
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
else
  echo "asan build failed"; status=1
fi

step "ThreadSanitizer build"
if cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMPRESSOR_SANITIZE=thread \
     -DCOMPRESSOR_BUILD_BENCH=OFF >/dev/null &&
   cmake --build build-tsan -j "$jobs" --target tsan_tests; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest build-tsan -L '^tsan$' --no-tests=ignore
else
  echo "tsan build failed"; status=1
fi

step "fuzzing (clang, libFuzzer, ASan+UBSan)"
if CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DCOMPRESSOR_FUZZ=ON -DCOMPRESSOR_SANITIZE=address -DCOMPRESSOR_BUILD_BENCH=OFF >/dev/null &&
   cmake --build build-fuzz -j "$jobs" --target fuzz_targets; then
  run_ctest build-fuzz -L '^fuzz$' --no-tests=ignore
else
  echo "fuzz build failed"; status=1
fi

echo
echo "all suites: $passed passed, $failed failed"
exit $status
