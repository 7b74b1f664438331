#!/usr/bin/env bash
# Runs the host on a game folder in the editor path: run-game.sh BUILD_DIR GAME_DIR [reelhost options...]
# GAME_DIR holds Lua/Main.lua (and Lua/Proto/ for schemas, which pb.load names relative to that
# folder; settings.json when the game needs settings).
set -euo pipefail
build=$(cd "$1" && pwd); shift
[ -d "$1" ] || { echo "run-game.sh: no game folder '$1'" >&2; exit 2; }
game=$(cd "$1" && pwd); shift
[ -f "$game/Lua/Main.lua" ] || { echo "run-game.sh: '$game' has no Lua/Main.lua" >&2; exit 2; }
settings=()
[ -f "$game/settings.json" ] && settings=(--settings "$game/settings.json")
exec "$build/app/reelhost" --platform osx-editor --data-path "$game" "${settings[@]}" \
  --cache-path "$build/game-cache/$(basename "$game")" "$@"
