#!/usr/bin/env bash
# Packs the demo and runs the host on it: run-demo.sh BUILD_DIR [reelhost options...]
# The default is the device path: the content package goes into BUILD_DIR/demo-streaming, the first
# start installs it under BUILD_DIR/demo-cache, scene 1 runs Start.lua. With --platform osx-editor
# the host runs demo/Lua/Main.lua directly from the source folder instead. DEMO_STREAMING and
# DEMO_CACHE name other folders for the two (the tests run the demo in folders of their own).
set -euo pipefail
build=$(cd "$1" && pwd); shift
root=$(cd "$(dirname "$0")/.." && pwd)
streaming=${DEMO_STREAMING:-$build/demo-streaming}
cache=${DEMO_CACHE:-$build/demo-cache}
"$build/tools/reelpack/reelpack" package --source "$root/demo" --out "$streaming" \
  --settings "$root/demo/settings.json"
exec "$build/app/reelhost" --data-path "$root/demo" --streaming-path "$streaming" \
  --settings "$root/demo/settings.json" --cache-path "$cache" --frames 300 "$@"
