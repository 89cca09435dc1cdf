#!/usr/bin/env bash
# Serves build-web/site/ on http://127.0.0.1:PORT/ (default 8080), with the headers that
# make the page cross-origin isolated (shared memory for the player's threads):
#   Cross-Origin-Opener-Policy: same-origin
#   Cross-Origin-Embedder-Policy: require-corp
# KORVEL_SITE names another folder to serve (tests serve movies beside the site).
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
site=${KORVEL_SITE:-build-web/site}
[ -f "$site/index.html" ] || { echo "serve-web.sh: no $site/index.html (run scripts/build-web.sh)" >&2; exit 1; }
exec python3 - "$port" "$site" <<'PY'
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css"}
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()
    def log_message(self, *args):
        pass
port, site = int(sys.argv[1]), sys.argv[2]
server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=site))
print("serving %s on http://127.0.0.1:%d/" % (site, port), flush=True)
server.serve_forever()
PY
