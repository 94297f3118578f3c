#!/usr/bin/env bash
# Installs everything the build, the tests and the game need, from Debian packages.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev libsqlite3-dev libstb-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
)

# --clang adds the web build's compiler and standard library (clang 14, libc++ 14), to check that
# the engine and the game still build with them. --fuzz adds clang 14 with its runtimes: libFuzzer
# and the sanitizers (only recommended by clang-14, so not installed with it here).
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
