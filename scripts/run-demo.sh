#!/usr/bin/env bash
# Runs the host on the demo content: run-demo.sh BUILD_DIR [reelhost options...]
set -euo pipefail
build=$1; shift
exec "$build/app/reelhost" "$@"
