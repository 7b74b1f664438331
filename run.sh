#!/usr/bin/env bash
# Installs what is missing, builds the host and the packer, and runs a game:
#   ./run.sh [reelhost options...]              the demo (packs its content first)
#   ./run.sh path/to/game [reelhost options...] a game folder with Lua/Main.lua, in the editor path
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
./scripts/configure.sh build
cmake --build build -j "${JOBS:-$(nproc)}" --target reelhost reelpack
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  exec ./scripts/run-game.sh build "$@"
fi
exec ./scripts/run-demo.sh build "$@"
