#!/usr/bin/env bash
# Sets up the machine, builds every configuration and runs the whole test
# suite: sanitizer builds and fuzzers first, the optimised build's full suite
# last (its ctest summary closes the output).
#   RACKWEAVE_JOBS   parallel build jobs (default: number of cores)
#   RACKWEAVE_FUZZ_SECONDS  time per fuzz harness (default 30)
#   RACKWEAVE_SKIP_SANITIZERS=1  only the optimised build
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash Tools/setup.sh

jobs="${RACKWEAVE_JOBS:-$(nproc)}"
fuzz_seconds="${RACKWEAVE_FUZZ_SECONDS:-30}"
build="${RACKWEAVE_BUILD_ROOT:-$root/build}"
export CCACHE_DIR="${CCACHE_DIR:-$build/ccache}"
export CCACHE_MAXSIZE=8G
start=$(date +%s)
stamp() { echo "== $(( $(date +%s) - start ))s: $*"; }

configure() { # dir, extra args...
  local dir="$1"; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > "$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; exit 1; }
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

if [ "${RACKWEAVE_SKIP_SANITIZERS:-0}" != 1 ]; then
  stamp "address and undefined-behaviour sanitizer build (non-GUI libraries)"
  mkdir -p "$build"
  configure "$build/asan" -DRACKWEAVE_SANITIZE=address,undefined -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/asan" -j "$jobs" --target rkw_all_tests
  stamp "sanitizer tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "$build/asan" -LE "timing|gui|notsan"

  stamp "thread sanitizer build (threaded parts)"
  configure "$build/tsan" -DRACKWEAVE_SANITIZE=thread -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/tsan" -j "$jobs" --target rkw_tsan_tests
  stamp "thread sanitizer tests"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/Tests/tsan.supp" \
    run_ctest "$build/tsan" -L tsan -LE "timing|gui|notsan"

  stamp "fuzz build (clang, libFuzzer)"
  configure "$build/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRACKWEAVE_FUZZ=ON \
    -DRACKWEAVE_BUILD_PLUGINS=OFF -DRACKWEAVE_BUILD_GUI=OFF
  cmake --build "$build/fuzz" -j "$jobs" --target rkw_fuzzers
  stamp "fuzzing, ${fuzz_seconds}s per harness"
  bash Tests/Fuzz/run-fuzzers.sh "$build/fuzz" "$fuzz_seconds"
fi

stamp "optimised build"
mkdir -p "$build"
configure "$build/release"
cmake --build "$build/release" -j "$jobs"
stamp "optimised test suite"
run_ctest "$build/release"
