#!/usr/bin/env bash
# Leak and memory-error checks of whole runs, both ways: valgrind memcheck on the normal build
# and LeakSanitizer on the AddressSanitizer build. `make test` runs both already (the memcheck
# script as ctest e2e-memcheck, the LeakSanitizer run inside test-asan); this runs just them.
#
#   scripts/leak-check.sh [BUILD_DIR] [ASAN_BUILD_DIR]
set -euo pipefail
BUILD="${1:-build}"
ASAN_BUILD="${2:-build-asan}"
cd "$(dirname "$0")/.."
bash tests/e2e/memcheck.sh "$BUILD"
cmake -S . -B "$ASAN_BUILD" -G Ninja -DTESKARN_SANITIZE=ON -DTESKARN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$ASAN_BUILD" --target test-reliability teskarn-headless default-data
ASAN_OPTIONS=detect_leaks=1 "$ASAN_BUILD/test-reliability" --gtest_filter='Leaks.*' --gtest_brief=1
