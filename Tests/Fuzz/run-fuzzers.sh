#!/usr/bin/env bash
# Runs every fuzz harness of a fuzz build for a bounded time, seeded from the
# tests' fixtures and the kept regression inputs (each first run whole on its
# own), several harnesses at once
# (RACKWEAVE_FUZZ_PARALLEL, default half the cores). Prints each harness's
# executed-unit count; fails on any crash, leak, time-out or sanitizer report.
# Mutations follow a fixed seed (RACKWEAVE_FUZZ_SEED, default 1), so that a
# run's verdict depends on the code rather than on a draw: a slower machine
# walks a shorter stretch of the same path. A wider search runs with another
# seed (0 draws one) and more seconds.
#   run-fuzzers.sh <fuzz build dir> <seconds per harness>
set -euo pipefail
shopt -s nullglob
build="$(cd "$1" && pwd)"
seconds="${2:-30}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bin="$build/Tests/Fuzz"
corpus="$build/fuzz-corpus"
results="$build/fuzz-results"
# The slowest first, so that the quick ones fill the slots beside them.
harnesses=(fuzz_session fuzz_host_state fuzz_data_files fuzz_wavpack fuzz_server_audio fuzz_control_state
           fuzz_web_replies fuzz_server_path fuzz_envelope fuzz_frames)

# A harness's own libFuzzer flags. Each session input reaches some twenty
# thousand coverage features; the entropic schedule keeps every feature seen
# fewer than its threshold's times (255) on a rare list and scans that list
# for every feature of every input, which over a run of a few thousand
# inputs cost more than the inputs themselves.
#
# The session and host-state harnesses keep one processor across inputs, so
# an input's allocations and frees seldom match, and libFuzzer then runs the
# input again under LeakSanitizer: that cost the session harness two fifths
# of its inputs. Their leaks are still found, by the check at exit.
declare -A harness_flags=([fuzz_session]="-entropic_feature_frequency_threshold=16 -detect_leaks=0"
                          [fuzz_host_state]="-detect_leaks=0")

parallel="${RACKWEAVE_FUZZ_PARALLEL:-$(( $(nproc) / 2 ))}"
seed="${RACKWEAVE_FUZZ_SEED:-1}"
[ "$parallel" -ge 1 ] || parallel=1

# A fresh corpus every run: libFuzzer replays its whole corpus before the
# time limit applies, so one grown by earlier runs would stretch the stage.
rm -rf "$corpus"
mkdir -p "$corpus/envelope" "$corpus/frames" "$results"
"$bin/rkw_fuzz_seeds" "$corpus/envelope" "$corpus/frames" > /dev/null
"$bin/rkw_fuzz_app_seeds" "$corpus" > /dev/null

# One harness: its kept regression inputs, each whole, then fuzzing from its
# seeds (new finds go to its corpus) and those inputs. libFuzzer takes the
# longest input it starts from as the longest it makes: a 50 KB regression
# input made every data-file input that long and halved that harness's rate,
# so inputs stay within the longest seed (or libFuzzer's own 4 KB) and the
# longer regression inputs seed with their beginning.
run_one() {
  local harness="$1"
  local seeds="$corpus/${harness#fuzz_}"
  local dirs=("$seeds")
  mkdir -p "$seeds"
  local regressions=()
  if [ -d "$here/regressions/$harness" ]; then
    dirs+=("$here/regressions/$harness")
    regressions=("$here/regressions/$harness"/*)
  fi
  local longest
  longest="$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -1)"
  [ "${longest:-0}" -ge 4096 ] || longest=4096
  local status=0
  local flags
  read -ra flags <<< "${harness_flags[$harness]:-}"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  if [ "${#regressions[@]}" -gt 0 ]; then
    "$bin/$harness" -timeout=60 -rss_limit_mb=2048 ${flags[@]+"${flags[@]}"} -artifact_prefix="$results/$harness-" \
      "${regressions[@]}" > "$results/$harness.regressions.log" 2>&1 || status=$?
  fi
  if [ "$status" = 0 ]; then
    "$bin/$harness" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 -seed="$seed" \
      -max_len="$longest" ${flags[@]+"${flags[@]}"} -artifact_prefix="$results/$harness-" "${dirs[@]}" \
      > "$results/$harness.log" 2>&1 || status=$?
  else
    cp "$results/$harness.regressions.log" "$results/$harness.log"
  fi
  echo "$status" > "$results/$harness.status"
}

rm -f "$results"/*.status "$results"/*.regressions.log
echo "fuzzing ${#harnesses[@]} harnesses for ${seconds}s each, $parallel at a time, seed $seed"
running=0
for harness in "${harnesses[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$harness" &
  running=$((running + 1))
done
wait

status=0
for harness in "${harnesses[@]}"; do
  log="$results/$harness.log"
  units="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1 || true)"
  if [ "$(cat "$results/$harness.status" 2>/dev/null || echo 1)" != 0 ] \
     || grep -sqE '^(==[0-9]+==ERROR|SUMMARY: (Address|Leak|UndefinedBehavior)Sanitizer)|runtime error:' \
          "$log" "$results/$harness.regressions.log"; then
    echo "$harness FAILED after ${units:-?} units:"
    tail -60 "$log"
    status=1
  else
    printf '%-20s %10s units %8s a second\n' "$harness" "${units:-0}" "$(( ${units:-0} / seconds ))"
  fi
done
exit $status
