#!/usr/bin/env bash
# Configures one build tree with its fixed options: configure.sh TREE
# ./run.sh and ./test.sh both configure build/ here, so either one reuses what the other compiled.
#   build/        optimised with debug info, warnings as errors
#   build-asan/   AddressSanitizer + UndefinedBehaviorSanitizer
#   build-tsan/   ThreadSanitizer, the thread-heavy test programs only
#   build-fuzz/   clang + libFuzzer
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${1:?usage: configure.sh build|build-asan|build-tsan|build-fuzz}

case $tree in
  build) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DREELHOST_WERROR=ON) ;;
  build-asan) args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DREELHOST_SANITIZE=address,undefined) ;;
  build-tsan) args=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DREELHOST_SANITIZE=thread
                    -DREELHOST_ONLY_THREAD_TESTS=ON) ;;
  build-fuzz) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                    -DREELHOST_FUZZ=ON) ;;
  *) echo "configure.sh: unknown tree '$tree'" >&2; exit 2 ;;
esac

# ccache, when the machine has it, makes rebuilds of the four trees cheap; nothing depends on it.
command -v ccache >/dev/null && args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$tree" -G Ninja -Wno-dev "${args[@]}" >/dev/null
