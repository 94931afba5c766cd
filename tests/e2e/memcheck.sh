#!/usr/bin/env bash
# A whole headless run (start, logo, wipe, two measurement passes, NO) under valgrind memcheck:
# no invalid access and no leak. Frames cost 500 ms of virtual time, so the run is ~75 frames.
# Nothing is suppressed: what fontconfig keeps for the life of the process is still reachable,
# which is not counted as an error.
set -u
BUILD=$(cd "$1" && pwd)
HEADLESS="$BUILD/teskarn-headless"
if ! command -v valgrind >/dev/null 2>&1; then
  echo "SKIP: valgrind is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi
if [ ! -x "$HEADLESS" ] || [ ! -f "$BUILD/data.le7" ]; then
  echo "SKIP: $HEADLESS or $BUILD/data.le7 is not built"
  exit 77
fi
if ldd "$HEADLESS" | grep -q 'libasan'; then
  echo "SKIP: a sanitizer build does not run under valgrind (LeakSanitizer covers it there)"
  exit 77
fi

DIR="$(mktemp -d /tmp/teskarn-memcheck.XXXXXX)"
trap 'rm -rf "$DIR"' EXIT
cp "$BUILD/data.le7" "$DIR/"
# Keys are held for most of a 500 ms frame: a press that begins and ends between two input
# snapshots does not count.
cat >"$DIR/scenario.txt" <<SCENARIO
exe $DIR/teskarn-bench
lock-folder $DIR
present-cost 500
limit 120000
on-message 1-4 700 key-down enter
on-message 1-4 1600 key-up enter
on-message 5 700 key-down escape
on-message 5 1600 key-up escape
SCENARIO

valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99 --num-callers=30 \
  --log-file="$DIR/valgrind.txt" "$HEADLESS" "$DIR/scenario.txt" --log "$DIR/log.txt"
RC=$?
fail() {
  echo "FAIL: $*"
  cat "$DIR/valgrind.txt"
  exit 1
}
[ "$RC" = 99 ] && fail "valgrind found errors"
[ "$RC" = 0 ] || fail "exit status $RC"
[ "$(grep -c '^note score ' "$DIR/log.txt")" = 2 ] || fail "expected two measurement passes: $(cat "$DIR/log.txt")"
grep -q "ERROR SUMMARY: 0 errors" "$DIR/valgrind.txt" || fail "error summary is not clean"
grep -q "definitely lost: 0 bytes" "$DIR/valgrind.txt" || grep -q "All heap blocks were freed" "$DIR/valgrind.txt" ||
  fail "leak summary is not clean"
echo "PASS: two passes under memcheck: $(grep -E 'in use at exit|ERROR SUMMARY' "$DIR/valgrind.txt" | sed 's/==[0-9]*== *//' | tr '\n' ' ')"
