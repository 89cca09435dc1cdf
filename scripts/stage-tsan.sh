#!/usr/bin/env bash
# ThreadSanitizer over the suites where threads meet: the playback, reader, ring and
# input suites (tests/app), the player binary (tests/player), the file loop and the
# sound suites. Any race report fails the test that shows it. stage-tsan.sh [build|test].
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-common.sh
scripts/install-deps.sh linux || exit 1
dir=build-tsan
suites=(app player file_loop sound)
if stage_builds; then
  stage_configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_TSAN=ON -DKORVEL_BENCH=OFF || exit 1
  cmake --build "$dir" -j "$stage_jobs" --target korvel korvel-tool $(printf 'korvel_%s_tests ' "${suites[@]}") || exit 1
fi
stage_tests || exit 0
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
labels=$(IFS='|'; echo "^(${suites[*]})\$")
# The benchmark mode runs once here, as the whole program on a longer movie: the seven
# cases of its 500-frame run in the app suite spend their time decoding on one thread
# (minutes under the race detector) and add no hand-over between threads to it.
(cd "$dir" && ctest --output-on-failure -j "$stage_jobs" --timeout 600 -L "$labels" -E '^Modes/Benchmark\.')
