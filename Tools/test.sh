#!/usr/bin/env bash
# Sets up the machine, builds every configuration and runs the whole test
# suite in stages: the sanitizer builds (the GUI included under the address
# sanitizer), the optimised build's full suite, a short run of every
# benchmark program, then the fuzzers. Each stage builds, then tests; with
# RACKWEAVE_BUILD_BESIDE_TESTS=1 the builds follow one another in a lane of
# their own while the tests of the configurations already built run beside
# them.
# A failing stage does not stop the later ones; the end of the output lists
# each stage's result with its build and test times and, under it, every test
# that needed another attempt and why (a test that passes only at its second
# run still passes the stage), and the optimised suite's ctest summary closes
# it. Exits non-zero when any stage failed.
#   RACKWEAVE_JOBS   parallel build jobs (default: number of cores, at most one per 2 GB of memory)
#   RACKWEAVE_FUZZ_SECONDS  time per fuzz harness (default 30)
#   RACKWEAVE_SKIP_SANITIZERS=1  only the optimised build and the benchmarks
#   RACKWEAVE_BUILD_BESIDE_TESTS=1  build the next stage while a stage's tests run
#     (faster; for a machine with room to spare, since the clocked tests under
#     a sanitizer may then lose their pace)
#
# No errexit here: each stage runs in a subshell of its own with errexit, so
# that its first failing command ends that stage only.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash Tools/setup.sh || exit 1

# A compiler of JUCE's modules under a sanitizer takes up to 2 GB: no more
# jobs than the memory holds.
memory_jobs=$(( $(awk '/^MemTotal:/ { print $2 }' /proc/meminfo) / (2 * 1024 * 1024) ))
default_jobs=$(nproc)
[ "$memory_jobs" -ge 1 ] && [ "$memory_jobs" -lt "$default_jobs" ] && default_jobs=$memory_jobs
jobs="${RACKWEAVE_JOBS:-$default_jobs}"
fuzz_seconds="${RACKWEAVE_FUZZ_SECONDS:-30}"
build="${RACKWEAVE_BUILD_ROOT:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$build/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
# The files of our own read JUCE's headers precompiled; ccache caches them
# only when told that the header's macros and times are taken care of.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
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
# attempts: how often ctest runs a failing test (2: once more, so that one
# intermittent fault does not hide the rest of a run; its first failure stays
# in the log, "***Failed" before "Passed"). A test program whose failures
# followed a stall of the machine reruns them itself (Tests/support/MachineStall)
# unless RKW_STALL_ATTEMPTS=1. Both kinds of retry are listed in the summary.
# The shared display, and each screen a test starts of its own, have the
# settings a desktop publishes (Tests/support/display-settings.sh), so that
# no test program starts gsettings for them.
run_ctest() { # dir, attempts, ctest args...
  local dir="$1" attempts="$2"; shift 2
  (cd "$dir" && export RKW_DISPLAY_SETTINGS="$dir/Tests/rkw_display_settings" &&
   xvfb-run -a -s "-screen 0 1600x1200x24" bash -c \
     'source "$0"; start_display_settings; ctest "$@"; status=$?; stop_display_settings; exit "$status"' \
     "$root/Tests/support/display-settings.sh" \
     --output-on-failure -j "$jobs" --timeout 600 --repeat "until-pass:$attempts" "$@")
}

# ---- stages -------------------------------------------------------------------
# Each stage is a build (build_<name>, in the build lane) and a run
# (test_<name>, in the test lane, once its build finished).
build_asan() {
  configure "$build/asan" -DRACKWEAVE_SANITIZE=address,undefined -DRACKWEAVE_BUILD_PLUGINS=OFF
  cmake --build "$build/asan" -j "$jobs" --target rkw_sanitizer_tests
}
# detect_stack_use_after_return: a write into a frame that has returned (the
# message thread signalling a lock whose waiter has already left) is found
# only with frames kept aside after their return.
test_asan() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "$build/asan" 2 -LE "timing|notsan" -E "_NOT_BUILT$"
}

build_tsan() {
  configure "$build/tsan" -DRACKWEAVE_SANITIZE=thread -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/tsan" -j "$jobs" --target rkw_tsan_tests
}
# A race shows in some runs only: the thread sanitizer's tests get no second
# attempt of either kind.
test_tsan() {
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/Tests/tsan.supp" RKW_STALL_ATTEMPTS=1 \
    run_ctest "$build/tsan" 1 -L tsan -LE "timing|gui|notsan"
}

build_optimised() {
  configure "$build/release"
  cmake --build "$build/release" -j "$jobs"
}
test_optimised() {
  run_ctest "$build/release" 2
}

# Every benchmark program in its short mode, so that none of them stops
# building or running unnoticed. Their timings are printed, not judged: the
# machine is shared and busy; what a program counts (the audio thread's
# allocations, frees and lock waits) it judges itself, in its exit status.
# Each program runs even when an earlier one failed. The optimised build has
# built them.
benchmarks=(
  "Tools/BenchLink/rackweave-bench-link"
  "Tools/BenchProcess/rackweave-bench-process"
  "Tools/BenchProcess/rackweave-soak"
  "Tools/BenchFileTree/rackweave-bench-filetree"
)
build_benchmarks() {
  [ -f "$build/release/build.ninja" ] || configure "$build/release"
  local targets=() program
  for program in "${benchmarks[@]}"; do targets+=("$(basename "$program")"); done
  cmake --build "$build/release" -j "$jobs" --target "${targets[@]}"
}
test_benchmarks() {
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

build_fuzz() {
  configure "$build/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRACKWEAVE_FUZZ=ON \
    -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/fuzz" -j "$jobs" --target rkw_fuzzers
}
test_fuzz() {
  stamp "fuzzing, ${fuzz_seconds}s per harness"
  bash Tests/Fuzz/run-fuzzers.sh "$build/fuzz" "$fuzz_seconds"
}

# ---- running and reporting ------------------------------------------------------
stage_names=()
stage_results=()
stage_build_seconds=()
stage_test_seconds=()

# What a stage ran, read from its log.
stage_count() { # stage, log
  local line
  case "$1" in
    fuzz)
      local harnesses inputs
      # One "<harness> <count> units <rate> a second" line per harness that ran clean.
      harnesses=$(grep -cE '^fuzz_[a-z_]+ +[0-9]+ units' "$2" || true)
      inputs=$(sed -n 's/^fuzz_[a-z_]* *\([0-9]*\) units.*$/\1/p' "$2" | awk '{ s += $1 } END { print s + 0 }')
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

# The tests of a stage that needed another attempt, one line each: the test,
# its attempts and why. ctest's second runs are read from its log (a status
# line that is not "Passed", then the same test's later lines): the first
# failure's reason is its first failed assertion or sanitizer report, else
# ctest's status (Timeout, Exception). A test program's own reruns after a
# stall come from the file they append to (RKW_STALL_RERUN_LOG).
stage_retries() { # stage, log
  awk '
    function trim(t) { gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
    /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: / {
      rest = $0; sub(/^.*Test +#[0-9]+: /, "", rest)
      name = rest; sub(/ .*$/, "", name)
      status = rest; sub(/^[^ ]+ \.* */, "", status); sub(/ +[0-9.]+ sec$/, "", status); sub(/^\*\*\*/, "", status)
      runs[name]++; last[name] = status; reading = ""
      if (status != "Passed" && !(name in first)) {
        first[name] = status; order[++n] = name; reading = name; wanted = 0
      }
      next
    }
    /^ +Start +[0-9]+: / { reading = ""; next }
    reading != "" {
      line = trim($0)
      if (wanted > 0) {
        if (line != "") { why[reading] = why[reading] " " line; if (--wanted == 0) reading = "" }
      } else if (line ~ /: Failure$/) {
        sub(/: Failure$/, ":", line); sub(/^.*\//, "", line); why[reading] = line; wanted = 4
      } else if (line ~ /(ERROR|SUMMARY): [A-Za-z]+Sanitizer|runtime error:|hung inside/) {
        why[reading] = line; reading = ""
      }
    }
    END {
      for (i = 1; i <= n; i++) {
        t = order[i]
        if (runs[t] < 2) continue
        reason = why[t] == "" ? first[t] : (first[t] == "Failed" ? "" : first[t] ": ") why[t]
        if (length(reason) > 300) reason = substr(reason, 1, 297) "..."
        printf "%s: ctest ran it %d times, %s; the first run: %s\n", t, runs[t], last[t] == "Passed" ? "it passed at the last" : "it failed every time", reason
      }
    }' "$2"
  local reruns="$build/stage-$1.reruns"
  [ ! -s "$reruns" ] || awk -F '\t' '{ printf "%s: run again inside its program (%s) after a stall: %s\n", $1, $2, $3 }' "$reruns"
}

# Processes a stage's tests left behind. Every process a stage's tests start
# carries the stage's marker in its environment (RKW_TEST_RUN); once the
# tests are done, one still running is a leftover of ours: a child that no
# parent waits for any more, which may run for ever. Whatever is on its way
# out gets three seconds; the rest are named (command line, parent, age) and
# ended, and the stage fails, since a warning in a run that passed is read by
# nobody while the process goes on taking a core.
marked_processes() { # marker
  grep -lzxF "RKW_TEST_RUN=$1" /proc/[0-9]*/environ 2> /dev/null | sed 's|^/proc/\([0-9]*\)/environ$|\1|' || true
}
end_leftovers() { # stage, marker
  local pids pid started tenths=0
  pids=$(marked_processes "$2")
  while [ -n "$pids" ] && [ "$tenths" -lt 30 ]; do
    sleep 0.1; tenths=$((tenths + 1))
    pids=$(marked_processes "$2")
  done
  [ -n "$pids" ] || return 0
  echo "LEFTOVER PROCESSES: the $1 tests left $(echo "$pids" | wc -l) running once they were done:"
  for pid in $pids; do
    echo "  leftover pid $pid (parent $(ps -o ppid= -p "$pid" | tr -d ' '), running $(ps -o etime= -p "$pid" | tr -d ' ')," \
      "$(ps -o pcpu= -p "$pid" | tr -d ' ')% cpu): $(tr '\0' ' ' < "/proc/$pid/cmdline" 2> /dev/null)"
    # A test program's children carry its command line (Tests/support/TestMain.cpp).
    started=$(tr '\0' '\n' < "/proc/$pid/environ" 2> /dev/null | sed -n 's/^RKW_TEST_COMMAND=//p')
    [ -z "$started" ] || echo "    started under: $started"
  done
  # shellcheck disable=SC2086
  kill -TERM $pids 2> /dev/null || true
  tenths=0
  while [ -n "$(marked_processes "$2")" ] && [ "$tenths" -lt 50 ]; do sleep 0.1; tenths=$((tenths + 1)); done
  pids=$(marked_processes "$2")
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -KILL $pids 2> /dev/null || true
  echo "LEFTOVER PROCESSES ended"
  return 1
}

# The build lane: each stage's build in turn, its output in
# stage-<name>.build.log, its status and seconds in stage-<name>.built. The
# builds run at the lowest priority: they take only the time the tests beside
# them leave, so that streams on the clock keep their pace.
build_lane() {
  local name t0 rc
  for name in "$@"; do
    t0=$(date +%s)
    stamp "building $name"
    rc=0
    ( set -e; renice -n 19 "$BASHPID" > /dev/null; "build_$name" ) > "$build/stage-$name.build.log" 2>&1 || rc=$?
    echo "$rc $(( $(date +%s) - t0 ))" > "$build/stage-$name.built.part"
    mv "$build/stage-$name.built.part" "$build/stage-$name.built"
    if [ "$rc" -eq 0 ]; then
      stamp "built $name"
    else
      stamp "building $name FAILED"
      tail -40 "$build/stage-$name.build.log"
    fi
  done
}

# The test lane: a stage's tests once its build is there.
run_stage() { # name
  local name="$1" log="$build/stage-$1.log" t0 rc built
  until [ -f "$build/stage-$name.built" ]; do sleep 2; done
  read -r rc built < "$build/stage-$name.built"
  stage_names+=("$name")
  stage_build_seconds+=("$built")
  if [ "$rc" -ne 0 ]; then
    stage_results+=("FAILED")
    stage_test_seconds+=(0)
    echo "the $name build failed; its output is in $build/stage-$name.build.log" > "$log"
    return
  fi
  stamp "$name tests"
  t0=$(date +%s)
  local marker="$name.$$.$start"
  rm -f "$build/stage-$name.reruns"
  ( set -e; export RKW_TEST_RUN="$marker" RKW_STALL_RERUN_LOG="$build/stage-$name.reruns"; "test_$name" ) 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  end_leftovers "$name" "$marker" 2>&1 | tee -a "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || rc=1
  stage_test_seconds+=($(( $(date +%s) - t0 )))
  if [ "$rc" -eq 0 ]; then stage_results+=("passed"); else stage_results+=("FAILED"); fi
}

skip_stage() { # name
  stage_names+=("$1"); stage_results+=("skipped"); stage_build_seconds+=(0); stage_test_seconds+=(0)
}

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

if [ "${RACKWEAVE_SKIP_SANITIZERS:-0}" != 1 ]; then
  stages=(asan tsan optimised benchmarks fuzz)
else
  stages=(optimised benchmarks)
fi
rm -f "$build"/stage-*.built "$build"/stage-*.built.part
if [ "${RACKWEAVE_SKIP_SANITIZERS:-0}" = 1 ]; then
  skip_stage asan
  skip_stage tsan
fi
if [ "${RACKWEAVE_BUILD_BESIDE_TESTS:-0}" = 1 ]; then
  build_lane "${stages[@]}" &
  builder=$!
  for name in "${stages[@]}"; do
    run_stage "$name"
  done
  wait "$builder"
else
  # Each stage's tests on a machine that builds nothing beside them: streams on
  # the clock under a sanitizer do not keep their pace beside a build.
  for name in "${stages[@]}"; do
    build_lane "$name"
    run_stage "$name"
  done
fi
[ "${RACKWEAVE_SKIP_SANITIZERS:-0}" != 1 ] || skip_stage fuzz

stamp "stage results"
failures=()
retried_tests=()
for i in "${!stage_names[@]}"; do
  name="${stage_names[$i]}"
  log="$build/stage-$name.log"
  if [ "${stage_results[$i]}" = skipped ]; then
    printf '  %-8s %-11s %s\n' skipped "$name" "RACKWEAVE_SKIP_SANITIZERS=1"
    continue
  fi
  retried=""
  [ ! -f "$log" ] || retried=$(stage_retries "$name" "$log")
  count="$(stage_count "$name" "$log")"
  [ -z "$retried" ] || count="$count, $(echo "$retried" | cut -d: -f1 | sort -u | wc -l) retried"
  printf '  %-8s %-11s %-44s build %8s  tests %8s\n' "${stage_results[$i]}" "$name" "$count" \
    "$(minutes "${stage_build_seconds[$i]}")" "$(minutes "${stage_test_seconds[$i]}")"
  if [ -n "$retried" ]; then
    echo "$retried" | sed 's/^/    retried /'
    retried_tests+=("$name")
  fi
  if [ "${stage_results[$i]}" = FAILED ]; then
    failures+=("$name")
    grep -E -A40 '^LEFTOVER PROCESSES: ' "$log" | grep -E '^LEFTOVER PROCESSES: |^  leftover pid |^    started under: ' | sed 's/^/    /'
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/{/^Errors while running CTest/d;s/^/    /;p}' "$log"
    # The first failed assertions, so that a record of the run shows why.
    grep -E -A6 ': Failure$|ERROR: (Address|Thread|Undefined|Leak)Sanitizer|runtime error:|ERROR: libFuzzer' "$log" | head -60 | sed 's/^/    | /'
    # ThreadSanitizer reports a race as a warning: its two stacks, then its summary.
    grep -E -A40 'WARNING: ThreadSanitizer' "$log" | head -80 | sed 's/^/    | /'
    grep -E 'SUMMARY: ThreadSanitizer|^fuzz_[a-z_]+ FAILED after|Test unit written to' "$log" | head -20 | sed 's/^/    | /'
    echo "    log: $log"
    [ -s "$build/stage-$name.build.log" ] && grep -E -m10 'error:|FAILED:' "$build/stage-$name.build.log" | sed 's/^/    | /'
    echo "    build log: $build/stage-$name.build.log"
  fi
done
echo "  the whole run took $(minutes $(( $(date +%s) - start ))) with $jobs jobs"
if [ ${#retried_tests[@]} -eq 0 ]; then
  echo "== no test needed another attempt"
else
  echo "== some tests passed or failed only after another attempt (listed under their stages: ${retried_tests[*]})"
fi
if [ ${#failures[@]} -eq 0 ]; then
  echo "== every stage passed"
else
  echo "== ${#failures[@]} of ${#stage_names[@]} stages failed: ${failures[*]}"
fi

# The optimised suite's ctest summary, repeated so that it closes the output.
closing=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$build/stage-optimised.log" 2>/dev/null | tail -1)
echo "${closing:-the optimised test suite did not run}"
[ ${#failures[@]} -eq 0 ]
