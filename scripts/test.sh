#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal g++ build and a
# clang build with AddressSanitizer and UndefinedBehaviorSanitizer (which also runs the fuzzers).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKV_SANITIZE=ON -DKV_FUZZ=ON -DKV_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"

status=0
echo "== tests: sanitizer build"
ctest --test-dir build-asan -j "$jobs" --timeout 600 || status=1
if [ -x scripts/run-fuzzers.sh ]; then
  echo "== fuzzers: sanitizer build"
  bash scripts/run-fuzzers.sh build-asan || status=1
fi
echo "== tests: normal build"
ctest --test-dir build -j "$jobs" --timeout 600 || status=1
exit $status
