#!/usr/bin/env bash
# Installs what is missing, builds every tree and runs every test; exits non-zero on any failure.
#   build/        optimised, warnings as errors: unit tests, script tests, benchmark smoke runs
#   build-asan/   AddressSanitizer + UndefinedBehaviorSanitizer: the same tests again
#   build-tsan/   ThreadSanitizer: the thread-heavy test programs
#   build-fuzz/   clang + libFuzzer: each fuzz target for a bounded time
# ./test.sh TREE... runs only the trees named (e.g. ./test.sh build build-asan).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

TREES=("$@")
[ ${#TREES[@]} -gt 0 ] || TREES=(build build-asan build-tsan build-fuzz)
for t in "${TREES[@]}"; do
  case $t in build|build-asan|build-tsan|build-fuzz) ;; *) echo "test.sh: unknown tree '$t'" >&2; exit 2 ;; esac
done
wanted() { [[ " ${TREES[*]} " == *" $1 "* ]]; }

# Each tree's options live in one place, shared with ./run.sh.
configure() { ./scripts/configure.sh "$1"; }

if wanted build; then
echo "== layers: folders and areas (no include runs up)"
./scripts/check_layers.sh
echo "== build (RelWithDebInfo)"
configure build
cmake --build build -j "$JOBS"
ctest --test-dir build --output-on-failure -j "$JOBS" --timeout 300

echo "== benchmarks (smoke run)"
for b in build/bench/bench_*; do
  [ -x "$b" ] || continue
  "$b" --benchmark_min_time=0.01 >/dev/null
done
fi

if wanted build-asan; then
echo "== build-asan (AddressSanitizer, UndefinedBehaviorSanitizer)"
configure build-asan
cmake --build build-asan -j "$JOBS"
ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 600
fi

if wanted build-tsan; then
echo "== build-tsan (ThreadSanitizer, thread-heavy tests)"
configure build-tsan
cmake --build build-tsan -j "$JOBS"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$JOBS" -L threads --no-tests=ignore
fi

if wanted build-fuzz; then
echo "== build-fuzz (libFuzzer, ${FUZZ_SECONDS}s each)"
configure build-fuzz
cmake --build build-fuzz -j "$JOBS"
for f in build-fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $name"
  "$f" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    "$work" >"$work.log" 2>&1 || { tail -50 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done
fi

echo "all trees passed: ${TREES[*]}"
