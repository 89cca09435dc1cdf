#!/usr/bin/env bash
# The browser edition's suite: builds the site (scripts/build-web.sh) and the Linux
# edition's player and tool (the reference), serves the site on a free port of
# 127.0.0.1 and runs tests/web/web_test.py in headless Chromium. The server is started
# and ended by its process id. Figures (benchmark, sync, first picture) go to
# build-web/web-report.txt. stage-web.sh [build|test].
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-common.sh
scripts/install-deps.sh linux web || exit 1
if stage_builds; then
  KORVEL_JOBS=$stage_jobs scripts/build-web.sh || exit 1
  # The same configuration as the Linux stage, so that either stage reuses the other's build.
  stage_configure build -DKORVEL_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
  cmake --build build -j "$stage_jobs" --target korvel korvel-tool || exit 1
fi
stage_tests || exit 0

site=build-web/test-site
rm -rf "$site"
mkdir -p "$site/test-movies"
cp build-web/site/* "$site"/
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
KORVEL_SITE=$site scripts/serve-web.sh "$port" >build-web/serve.log 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
for _ in $(seq 50); do
  /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" \
    2>/dev/null && break
  sleep 0.1
done

rm -f build-web/web-report.txt
echo "=== web tests on http://127.0.0.1:$port/"
KORVEL_WEB_URL=http://127.0.0.1:$port KORVEL_WEB_DIR=$site KORVEL_PLAYER=$PWD/build/korvel \
  KORVEL_TOOL=$PWD/build/korvel-tool KORVEL_WEB_REPORT=build-web/web-report.txt \
  /usr/bin/python3 tests/web/web_test.py
status=$?
[ -f build-web/web-report.txt ] && cat build-web/web-report.txt
exit $status
