#!/usr/bin/env bash
# The fuzz targets: built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, each run for a short fixed time (KORVEL_FUZZ_SECONDS,
# 20 s by default) on top of its seed corpus; any failure fails the stage and names the
# input (scripts/fuzz.sh). Targets run side by side, one per core.
# stage-fuzz.sh [build|test].
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-common.sh
scripts/install-deps.sh fuzz || exit 1
seconds=${KORVEL_FUZZ_SECONDS:-20}
build=${KORVEL_FUZZ_BUILD:-build-fuzz}
export KORVEL_FUZZ_BUILD=$build
targets=$(scripts/fuzz.sh --list)
if stage_builds; then
  CC=clang CXX=clang++ stage_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_FUZZ=ON \
    -DKORVEL_LINUX_EDITION=OFF -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF || exit 1
  cmake --build "$build" -j "$stage_jobs" --target $(for t in $targets; do echo "korvel_fuzz_$t"; done) || exit 1
fi
stage_tests || exit 0
# As many targets at a time as there are cores; each prints its lines when it ends.
mkdir -p "$build/stage"
export KORVEL_FUZZ_BUILT=1
printf '%s\n' $targets | xargs -P "$stage_jobs" -I{} sh -c \
  'scripts/fuzz.sh "$1" "$2" >"$3/stage/$1.out" 2>&1; status=$?; cat "$3/stage/$1.out"; exit $status' \
  sh {} "$seconds" "$build"
