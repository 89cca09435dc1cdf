#!/usr/bin/env bash
# Builds the browser edition into build-web/site/: the page (index.html, korvel-web.js,
# korvel.css), the audio worklet (korvel-audio.js) and the player (korvel.js,
# korvel.worker.js, korvel.wasm). Serve the folder with scripts/serve-web.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh web
# Debian's emscripten runs its JavaScript tools with the system's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${KORVEL_JOBS:-4}
mkdir -p build-web
emcmake cmake -S . -B build-web/cmake -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKORVEL_LINUX_EDITION=OFF -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF >build-web/configure.log 2>&1 \
  || { cat build-web/configure.log; exit 1; }
cmake --build build-web/cmake -j "$jobs" --target korvel-web
site=build-web/site
rm -rf "$site"
mkdir -p "$site"
cp editions/web/site/* "$site"/
cp build-web/cmake/editions/web/korvel.js build-web/cmake/editions/web/korvel.wasm \
   build-web/cmake/editions/web/korvel.worker.js "$site"/
echo "build-web.sh: site in $site"
