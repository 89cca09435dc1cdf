#!/usr/bin/env bash
# Builds KORVEL twice, plain and with AddressSanitizer + UndefinedBehaviorSanitizer,
# and runs the whole test suite in each build. Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || exit 1
jobs=$(nproc)
status=0
run_suite() {  # build-dir, extra cmake flags...
  local dir=$1; shift
  echo "=== build $dir $*"
  cmake -S . -B "$dir" -G Ninja -DKORVEL_BENCH=ON "$@" >"$dir.configure.log" 2>&1 \
    || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" || return 1
  echo "=== tests $dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}
mkdir -p build build-asan
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo || status=1
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DKORVEL_SANITIZE=ON || status=1
[ $status -eq 0 ] && echo "all suites passed" || echo "some suite failed"
exit $status
