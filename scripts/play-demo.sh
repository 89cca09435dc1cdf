#!/usr/bin/env bash
# Builds KORVEL, writes the demo movie and plays it full screen with sound.
# On a machine without a display it plays the movie headless (dummy video and audio
# drivers) in benchmark mode and prints the measured frame rate.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >build.configure.log 2>&1 || { cat build.configure.log; exit 1; }
cmake --build build -j "$(nproc)" --target korvel korvel-tool
build/korvel-tool demo build/demo.lub
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Playing build/demo.lub: Space starts, Esc stops, Q quits."
  exec build/korvel build/demo.lub "$@"
fi
echo "No display: playing build/demo.lub headless in benchmark mode."
# -i first: the benchmark's options are not saved as the user's settings.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KORVEL_NO_MESSAGE_BOX=1 exec build/korvel -i -c -np -nl build/demo.lub "$@"
