#!/usr/bin/env bash
# The Linux edition's suites: built plain and with AddressSanitizer +
# UndefinedBehaviorSanitizer (LeakSanitizer on), the whole ctest suite run in each build.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh linux || exit 1
jobs=${KORVEL_JOBS:-$(nproc)}
status=0
run_suite() {  # build-dir, extra cmake flags...
  local dir=$1; shift
  echo "=== build $dir $*"
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja -DKORVEL_BENCH=ON "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" || return 1
  echo "=== tests $dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=ON -DKORVEL_BENCH=OFF || status=1
exit $status
