#!/usr/bin/env bash
# Packs the demo's scripts and asset bundles and runs the host on the demo: run-demo.sh BUILD_DIR [reelhost options...]
set -euo pipefail
build=$(cd "$1" && pwd); shift
root=$(cd "$(dirname "$0")/.." && pwd)
"$build/tools/reelpack/reelpack" scripts --source "$root/demo/Lua" --out "$build/demo-content" \
  --settings "$root/demo/settings.json"
"$build/tools/reelpack/reelpack" bundles --source "$root/demo/Resources" --out "$build/demo-content"
export PROTO_PATH="$root/demo/Lua/Proto"
exec "$build/app/reelhost" --platform osx-editor --data-path "$root/demo" \
  --settings "$root/demo/settings.json" --cache-path "$build/demo-cache" --frames 300 "$@"
