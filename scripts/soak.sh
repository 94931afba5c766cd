#!/usr/bin/env bash
# The long runs that `make test` keeps short: 1000 measurement passes in one run on the virtual
# clock (peak memory after pass 1000 equals that after pass 10, every pass scores the same, the
# play time matches the time that passed), then the monkey test on more seeds.
#
#   scripts/soak.sh [BUILD_DIR]      PASSES=1000 MONKEY_SEEDS="1 2 3 4 5 6 7 8 9 10"
set -euo pipefail
BUILD="${1:-build}"
PASSES="${PASSES:-1000}"
MONKEY_SEEDS="${MONKEY_SEEDS:-$(seq -s ' ' 1 10)}"
TEST="$BUILD/test-reliability"
if [ ! -x "$TEST" ]; then
  echo "soak: $TEST is not built (run make build first)" >&2
  exit 1
fi
TESKARN_SOAK_PASSES="$PASSES" "$TEST" --gtest_filter='Soak.*' --gtest_brief=1
for seed in $MONKEY_SEEDS; do
  TESKARN_MONKEY_SEED="$seed" "$TEST" --gtest_filter='Seeds/Monkey.*' --gtest_brief=1
done
