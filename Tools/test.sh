#!/usr/bin/env bash
# Sets up the machine, builds every configuration and runs the whole test
# suite in stages: sanitizer builds and fuzzers first, then the optimised
# build's full suite, then a short run of every benchmark program. A failing
# stage does not stop the later ones; the end of the output lists each stage's
# result, and the optimised suite's ctest summary closes it. Exits non-zero
# when any stage failed.
#   RACKWEAVE_JOBS   parallel build jobs (default: number of cores)
#   RACKWEAVE_FUZZ_SECONDS  time per fuzz harness (default 30)
#   RACKWEAVE_SKIP_SANITIZERS=1  only the optimised build and the benchmarks
#
# No errexit here: each stage runs in a subshell of its own with errexit, so
# that its first failing command ends that stage only.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash Tools/setup.sh || exit 1

jobs="${RACKWEAVE_JOBS:-$(nproc)}"
fuzz_seconds="${RACKWEAVE_FUZZ_SECONDS:-30}"
build="${RACKWEAVE_BUILD_ROOT:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$build/ccache}"
export CCACHE_MAXSIZE=8G
mkdir -p "$build"
start=$(date +%s)
stamp() { echo "== $(( $(date +%s) - start ))s: $*"; }

configure() { # dir, extra args...
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > "$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
}

# Tests that need a Secret Service run inside their own D-Bus session (see
# Tests/Stores); everything else shares one X server for the GUI tests.
# Labels: realtime (streams on the clock; runs under the sanitizers too),
# timing (assertions that hold only in the optimised build), notsan (cannot
# run under a sanitizer), gui, tsan (built and run under ThreadSanitizer).
run_ctest() { # dir, ctest args...
  local dir="$1"; shift
  (cd "$dir" && xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$jobs" --timeout 600 "$@")
}

# ---- stages -------------------------------------------------------------------
stage_asan() {
  stamp "address and undefined-behaviour sanitizer build (non-GUI libraries)"
  configure "$build/asan" -DRACKWEAVE_SANITIZE=address,undefined -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/asan" -j "$jobs" --target rkw_all_tests
  stamp "sanitizer tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "$build/asan" -LE "timing|gui|notsan"
}

stage_tsan() {
  stamp "thread sanitizer build (threaded parts)"
  configure "$build/tsan" -DRACKWEAVE_SANITIZE=thread -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/tsan" -j "$jobs" --target rkw_tsan_tests
  stamp "thread sanitizer tests"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/Tests/tsan.supp" \
    run_ctest "$build/tsan" -L tsan -LE "timing|gui|notsan"
}

stage_fuzz() {
  stamp "fuzz build (clang, libFuzzer)"
  configure "$build/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRACKWEAVE_FUZZ=ON \
    -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/fuzz" -j "$jobs" --target rkw_fuzzers
  stamp "fuzzing, ${fuzz_seconds}s per harness"
  bash Tests/Fuzz/run-fuzzers.sh "$build/fuzz" "$fuzz_seconds"
}

stage_optimised() {
  stamp "optimised build"
  configure "$build/release"
  cmake --build "$build/release" -j "$jobs"
  stamp "optimised test suite"
  run_ctest "$build/release"
}

# Every benchmark program in its short mode, so that none of them stops
# building or running unnoticed. Their figures are printed, not judged: the
# machine is shared and busy. Each program runs even when an earlier one failed.
benchmarks=(
  "Tools/BenchLink/rackweave-bench-link"
  "Tools/BenchProcess/rackweave-bench-process"
  "Tools/BenchProcess/rackweave-soak"
  "Tools/BenchFileTree/rackweave-bench-filetree"
)
stage_benchmarks() {
  stamp "benchmark programs (optimised build)"
  [ -f "$build/release/build.ninja" ] || configure "$build/release"
  local targets=() program
  for program in "${benchmarks[@]}"; do targets+=("$(basename "$program")"); done
  cmake --build "$build/release" -j "$jobs" --target "${targets[@]}"
  local failed=() completed=0
  for program in "${benchmarks[@]}"; do
    stamp "$(basename "$program") --short"
    local status=0
    timeout 300 "$build/release/$program" --short || status=$?
    if [ "$status" -eq 0 ]; then
      completed=$((completed + 1))
    else
      echo "$(basename "$program") failed (exit status $status)"
      failed+=("$(basename "$program")")
    fi
  done
  echo "benchmark programs completed: $completed of ${#benchmarks[@]}"
  [ ${#failed[@]} -eq 0 ]
}

# ---- running and reporting ------------------------------------------------------
stage_names=()
stage_results=()
stage_seconds=()

# What a stage ran, read from its log.
stage_count() { # stage, log
  local line
  case "$1" in
    fuzz)
      local harnesses inputs
      # One "<harness> <count> units" line per harness that ran clean.
      harnesses=$(grep -cE '^fuzz_[a-z_]+ +[0-9]+ units$' "$2" || true)
      inputs=$(sed -n 's/^fuzz_[a-z_]* *\([0-9]*\) units$/\1/p' "$2" | awk '{ s += $1 } END { print s + 0 }')
      echo "$harnesses harnesses fuzzed, $inputs inputs" ;;
    benchmarks)
      line=$(grep -E '^benchmark programs completed: ' "$2" | tail -1)
      echo "${line:-no benchmark program run}" | sed 's/^benchmark programs completed: \(.*\)/\1 programs completed/' ;;
    *)
      line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$2" | tail -1)
      if [ -n "$line" ]; then
        echo "$line" | sed -E 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\2 tests run, \1 failed/'
      else
        echo "no tests run"
      fi ;;
  esac
}

run_stage() { # name
  local name="$1" log="$build/stage-$1.log" t0 rc
  t0=$(date +%s)
  ( set -e; "stage_$name" ) 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  stage_names+=("$name")
  stage_seconds+=($(( $(date +%s) - t0 )))
  if [ "$rc" -eq 0 ]; then stage_results+=("passed"); else stage_results+=("FAILED"); fi
}

skip_stage() { # name
  stage_names+=("$1"); stage_results+=("skipped"); stage_seconds+=(0)
}

if [ "${RACKWEAVE_SKIP_SANITIZERS:-0}" != 1 ]; then
  run_stage asan
  run_stage tsan
  run_stage fuzz
else
  skip_stage asan
  skip_stage tsan
  skip_stage fuzz
fi
run_stage optimised
run_stage benchmarks

stamp "stage results"
failures=()
for i in "${!stage_names[@]}"; do
  name="${stage_names[$i]}"
  log="$build/stage-$name.log"
  seconds="${stage_seconds[$i]}"
  if [ "${stage_results[$i]}" = skipped ]; then
    printf '  %-8s %-11s %s\n' skipped "$name" "RACKWEAVE_SKIP_SANITIZERS=1"
    continue
  fi
  printf '  %-8s %-11s %-44s %3dm%02ds\n' "${stage_results[$i]}" "$name" "$(stage_count "$name" "$log")" \
    $((seconds / 60)) $((seconds % 60))
  if [ "${stage_results[$i]}" = FAILED ]; then
    failures+=("$name")
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/{/^Errors while running CTest/d;s/^/    /;p}' "$log"
    # The first failed assertions, so that a record of the run shows why.
    grep -E -A6 ': Failure$|ERROR: (Address|Thread|Undefined|Leak)Sanitizer|runtime error:|ERROR: libFuzzer' "$log" | head -60 | sed 's/^/    | /'
    # ThreadSanitizer reports a race as a warning: its two stacks, then its summary.
    grep -E -A40 'WARNING: ThreadSanitizer' "$log" | head -80 | sed 's/^/    | /'
    grep -E 'SUMMARY: ThreadSanitizer|^fuzz_[a-z_]+ FAILED after|Test unit written to' "$log" | head -20 | sed 's/^/    | /'
    echo "    log: $log"
  fi
done
if [ ${#failures[@]} -eq 0 ]; then
  echo "== every stage passed"
else
  echo "== ${#failures[@]} of ${#stage_names[@]} stages failed: ${failures[*]}"
fi

# The optimised suite's ctest summary, repeated so that it closes the output.
closing=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$build/stage-optimised.log" 2>/dev/null | tail -1)
echo "${closing:-the optimised test suite did not run}"
[ ${#failures[@]} -eq 0 ]
