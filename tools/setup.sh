#!/usr/bin/env bash
# Installs everything the build, the tests and the game need, from Debian packages.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev libsqlite3-dev libstb-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
)

# --clang adds the web build's compiler and standard library (clang 14, libc++ 14), to check that
# the engine and the game still build with them. --fuzz adds clang 14 with its runtimes: libFuzzer
# and the sanitizers (only recommended by clang-14, so not installed with it here). --web adds
# Emscripten, Chromium and node for the web build and its browser test.
for option in "$@"; do
  case "$option" in
    --clang) packages+=(clang-14 libc++-14-dev libc++abi-14-dev) ;;
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    --web)
      packages+=(emscripten chromium)
      # A node that brings its own npm (not Debian's) conflicts with Debian's npm package.
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm)
      web=1 ;;
    *) echo "setup: unknown option $option (--clang, --fuzz, --web)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web build's browser test drives Chromium through puppeteer-core, at the version its lockfile
# names (it downloads no browser: the test uses Debian's).
if [ -n "${web:-}" ] && [ ! -d tools/web-test/node_modules/puppeteer-core ]; then
  echo "setup: installing puppeteer-core for the web build's browser test"
  (cd tools/web-test && npm ci --no-audit --no-fund --loglevel=error)
fi
