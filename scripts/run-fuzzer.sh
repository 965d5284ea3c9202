#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SEED_DIR WORK_DIR SECONDS: a time-limited libFuzzer run
# over a copy of the seed corpus. Exits non-zero on any crash or sanitizer report.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
rm -rf "$work"; mkdir -p "$work"
if [[ -d "$seeds" ]]; then cp -r "$seeds"/. "$work"/; fi
log="$work.log"
set +e
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" "$work" >"$log" 2>&1
rc=$?
set -e
grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$log" || true
if (( rc != 0 )); then tail -n 60 "$log"; fi
exit $rc
