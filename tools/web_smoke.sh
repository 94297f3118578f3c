#!/usr/bin/env bash
# The web build's smoke test in headless Chromium (tools/web-test/web_smoke.mjs says what it
# checks), over tools/serve-web.sh on this machine only:
#
#   tools/web_smoke.sh [BUILD_FOLDER]     (default build/web)
#
# Needs tools/setup.sh --web, which installs Chromium and puppeteer-core. Ends with "N passed, N failed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$root/build/web}
[ -d "$root/tools/web-test/node_modules/puppeteer-core" ] || { echo "web_smoke: run tools/setup.sh --web first" >&2; exit 2; }
work=$(mktemp -d)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$root/tools/serve-web.sh" --bind 127.0.0.1 --port "$port" "$folder" >"$work/server.log" 2>&1 &
server=$!
# The test's status stands: the server's, ended here, does not.
stop() {
  local status=$?
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap stop EXIT
for _ in $(seq 50); do
  curl -fs -o /dev/null "http://127.0.0.1:$port/index.html" && break
  kill -0 "$server" 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.1
done
node "$root/tools/web-test/web_smoke.mjs" "http://127.0.0.1:$port/index.html" "$work/profile"
