#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for a bounded time, seeded from the
# golden byte table. Fails on any crash, leak or sanitizer report.
#   run-fuzzers.sh <fuzz build dir> <seconds per harness>
set -euo pipefail
build="$1"
seconds="${2:-30}"
corpus="$build/fuzz-corpus"
mkdir -p "$corpus/envelope" "$corpus/frames"
"$build/Tests/Fuzz/rkw_fuzz_seeds" "$corpus/envelope" "$corpus/frames" > /dev/null
status=0
for harness in fuzz_envelope fuzz_frames; do
  log="$build/$harness.log"
  dir="$corpus/${harness#fuzz_}"
  echo "fuzzing $harness for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 "$build/Tests/Fuzz/$harness" -max_total_time="$seconds" \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/$harness-" "$dir" > "$log" 2>&1; then
    echo "$harness failed:"; tail -60 "$log"; status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$log" | tail -2
  fi
done
exit $status
