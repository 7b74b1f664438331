#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need, when any is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  clang libclang-rt-14-dev
  libluajit-5.1-dev luajit lua-cjson-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev libzip-dev libpng-dev libjpeg-dev libgmp-dev
  libprotobuf-dev libprotoc-dev protobuf-compiler
  googletest libgmock-dev libgtest-dev libbenchmark-dev
  nlohmann-json3-dev rapidjson-dev
  libicu-dev
  libsndfile1-dev libvorbis-dev libogg-dev
  libfreetype-dev fonts-dejavu-core
  libcairo2-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages; run: sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
