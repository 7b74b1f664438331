#!/usr/bin/env bash
# Installs what is missing, builds, packs the demo content and runs the host on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -Wno-dev >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}"
exec ./scripts/run-demo.sh build "$@"
