#!/usr/bin/env bash
# The Linux edition's whole ctest suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer, LeakSanitizer on. stage-asan.sh [build|test].
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-common.sh
scripts/install-deps.sh linux || exit 1
dir=build-asan
if stage_builds; then
  stage_configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=ON -DKORVEL_BENCH=OFF || exit 1
  cmake --build "$dir" -j "$stage_jobs" || exit 1
fi
stage_tests || exit 0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$dir" && ctest --output-on-failure -j "$stage_jobs" --timeout 600)
