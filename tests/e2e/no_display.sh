#!/usr/bin/env bash
# A display that cannot be opened: the program says so in one line and ends with status 1 at
# once, holding nothing (the next start is not refused as a second instance). A display server
# that comes up shortly after the start is waited for.
set -u
BUILD=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
e2e_require
trap e2e_cleanup EXIT
e2e_program_folder
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# A display number no server answers on.
DEAD=
for n in $(seq 55 89); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DEAD=$n; break; fi
done
[ -n "$DEAD" ] || e2e_fail "no free display number"

# --help and --version answer at once, on stdout, without a display.
for OPT in --help --version; do
  DISPLAY=":$DEAD" timeout 10 "$PROGRAM_DIR/teskarn-bench" "$OPT" >"$PROGRAM_DIR/out.txt" \
    2>"$PROGRAM_DIR/err.txt"
  RC=$?
  [ "$RC" = 0 ] || e2e_fail "$OPT gave exit status $RC: $(cat "$PROGRAM_DIR/err.txt")"
  [ -s "$PROGRAM_DIR/err.txt" ] && e2e_fail "$OPT wrote to stderr: $(cat "$PROGRAM_DIR/err.txt")"
  case $OPT in
    --help) grep -q "^Usage: teskarn-bench" "$PROGRAM_DIR/out.txt" ;;
    --version) grep -qx "teskarn-bench [0-9][0-9.]*" "$PROGRAM_DIR/out.txt" ;;
  esac || e2e_fail "$OPT printed: $(cat "$PROGRAM_DIR/out.txt")"
done

# Any other argument is ignored: the program goes on to open the display.
DISPLAY=":$DEAD" "$PROGRAM_DIR/teskarn-bench" -h --frobnicate >"$PROGRAM_DIR/out.txt" \
  2>"$PROGRAM_DIR/err.txt" &
APP_PID=$!
e2e_wait_exit "$APP_PID" 15
APP_PID=
[ "$RC" = 1 ] || e2e_fail "with no server on :$DEAD the exit status was $RC, not 1"
[ -s "$PROGRAM_DIR/out.txt" ] && e2e_fail "it wrote to stdout: $(cat "$PROGRAM_DIR/out.txt")"
LINES=$(wc -l <"$PROGRAM_DIR/err.txt")
[ "$LINES" = 1 ] || e2e_fail "stderr has $LINES lines, not one: $(cat "$PROGRAM_DIR/err.txt")"
grep -q "cannot open the display: :$DEAD (" "$PROGRAM_DIR/err.txt" ||
  e2e_fail "the line does not name :$DEAD and a reason: $(cat "$PROGRAM_DIR/err.txt")"
echo "no display: $(cat "$PROGRAM_DIR/err.txt")"

# The same folder again (same lock), on a display whose server starts only after the program.
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then LATE=$n; break; fi
done
DISPLAY=":$LATE" "$PROGRAM_DIR/teskarn-bench" >"$PROGRAM_DIR/out.txt" 2>"$PROGRAM_DIR/err.txt" &
APP_PID=$!
sleep 0.4
Xvfb ":$LATE" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$LATE"
WID=$(e2e_wait_window) || {
  grep -v ALSA "$PROGRAM_DIR/out.txt" "$PROGRAM_DIR/err.txt"
  e2e_fail "the window did not appear on a display that came up 0.4 s after the start"
}
# A server of another test that took the number meanwhile would have ended ours at its start.
kill -0 "$XVFB_PID" 2>/dev/null || e2e_fail "another server took :$LATE before this test's did"
grep -q "running" "$PROGRAM_DIR/err.txt" && e2e_fail "the second start was refused"
python3 "$E2E_DIR/xclose.py" "$WID"
e2e_wait_exit "$APP_PID" 10
APP_PID=
[ "$RC" = 0 ] || e2e_fail "closing the window gave exit status $RC"
# Without a sound card the sound library says nothing; the program may say so in its own line.
grep -q "^ALSA lib" "$PROGRAM_DIR/err.txt" &&
  e2e_fail "the sound library wrote on stderr: $(cat "$PROGRAM_DIR/err.txt")"
echo "PASS: --help and --version answer; one line and status 1 without a display; a late display server is waited for"
