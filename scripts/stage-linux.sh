#!/usr/bin/env bash
# The Linux edition's suites in the plain build (with the benchmarks), the whole ctest
# suite. stage-NAME.sh [build|test]: both phases when none is named.
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-common.sh
scripts/install-deps.sh linux || exit 1
if stage_builds; then
  stage_configure build -DKORVEL_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
  cmake --build build -j "$stage_jobs" || exit 1
fi
stage_tests || exit 0
(cd build && ctest --output-on-failure -j "$stage_jobs" --timeout 600)
