#!/usr/bin/env bash
# The Windows edition, cross-built with MinGW-w64 and tested under wine on a private X
# server with a wine virtual desktop and a PulseAudio null sink (one wine prefix and one
# wineserver for the whole stage):
#   - the 64-bit build with the portable suites, and a 32-bit compile;
#   - the suites under wine, the Open File dialog driven from inside the program among them
#     (its picture kept as build-windows/test-output/windows-open-dialog.png);
#   - korvel-tool against the Linux build, byte for byte;
#   - the player's present-log CRCs and sound against the Linux edition;
#   - the configuration file from one edition to the other and back.
# stage-windows.sh [build|test].
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-common.sh
scripts/install-deps.sh linux windows || exit 1
jobs=$stage_jobs
export KORVEL_JOBS=$jobs
status=0
step() { echo "=== windows: $* (at ${SECONDS} s)"; }

if stage_builds; then
  step "Linux programs to compare with (build/)"
  stage_configure build -DKORVEL_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
  cmake --build build -j "$jobs" --target korvel korvel-tool || exit 1
  step "cross build"
  scripts/build-windows.sh --tests --i686 || exit 1
fi
stage_tests || exit 0
# At most 4 programs under wine at a time.
[ "$jobs" -gt 4 ] && jobs=4

source scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start || exit 1
export KORVEL_WINE_READY=1 KORVEL_NO_MESSAGE_BOX=1

step "suites under wine"
(cd build-windows && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
bmp=build-windows/test-output/windows-open-dialog.bmp
[ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"

step "korvel-tool against the Linux build"
scripts/windows-tool-compare.sh build/korvel-tool build-windows/korvel-tool.exe \
  build-windows/test-output/tool-compare || status=1

step "player against the Linux edition"
scripts/windows-player-compare.sh build/korvel build-windows/korvel.exe build/korvel-tool \
  build-windows/test-output/player-compare || status=1

step "configuration file between the editions"
scripts/windows-config-roundtrip.sh build/korvel build-windows/korvel.exe \
  build-windows/test-output/config-roundtrip || status=1
step "done"
exit $status
