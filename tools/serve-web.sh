#!/usr/bin/env bash
# Serves the web build (build/web: cmake --preset web && cmake --build --preset web) over HTTP,
# for a browser on this machine or a phone on the same network:
#
#   tools/serve-web.sh [--port PORT] [--bind ADDRESS] [FOLDER]
#
# Default: port 8080 on every address of this machine, so http://<this machine's address>:8080/
# opens the game on a phone on the same network. --bind 127.0.0.1 keeps it to this machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=8080 bind=0.0.0.0 folder=$root/build/web
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --bind) bind=$2; shift 2 ;;
    -*) echo "serve-web: unknown option $1 (--port PORT, --bind ADDRESS)" >&2; exit 2 ;;
    *) folder=$1; shift ;;
  esac
done
if [ ! -f "$folder/index.html" ] || [ ! -f "$folder/fixbench.wasm" ]; then
  echo "serve-web: no web build in $folder (cmake --preset web && cmake --build --preset web)" >&2
  exit 2
fi
echo "serve-web: serving $folder on http://$bind:$port/ (Ctrl-C stops)"
[ "$bind" = 0.0.0.0 ] && hostname -I 2>/dev/null | tr ' ' '\n' | grep -v '^$' | sed "s|.*|serve-web: on this network: http://&:$port/|"
# Python's server knows application/wasm, which browsers need to compile the game as it downloads.
exec python3 -m http.server "$port" --bind "$bind" --directory "$folder"
