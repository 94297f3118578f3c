#!/usr/bin/env bash
# Sets everything up, builds the debug preset and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
# The window tests need an X server: without one, give them a virtual screen with Mesa's
# software renderer (they report themselves skipped where none can start).
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  export LIBGL_ALWAYS_SOFTWARE=1
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset debug -j"$(nproc)"
fi
exec ctest --preset debug -j"$(nproc)"
