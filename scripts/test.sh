#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite with CTest.
#   scripts/test.sh            normal build (build/)
#   scripts/test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   scripts/test.sh --tsan     ThreadSanitizer (build-tsan/)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
qx_install_missing

build=build
options=()
case "${1:-}" in
  --asan) build=build-asan; options=(-DQX_SANITIZE=ON -DQX_BENCH=OFF) ;;
  --tsan) build=build-tsan; options=(-DQX_TSAN=ON -DQX_BENCH=OFF) ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--asan|--tsan]" >&2; exit 2 ;;
esac

cmake -S . -B "$build" -G Ninja "${options[@]}"
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j2 --label-exclude fuzz-long
