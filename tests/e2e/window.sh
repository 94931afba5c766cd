#!/usr/bin/env bash
# The real program in a real X window: it opens 800 x 600 at its centred place and the close
# button of the window ends it with exit code 0.
set -u
BUILD=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
e2e_require
trap e2e_cleanup EXIT
e2e_start_xvfb
e2e_program_folder

"$PROGRAM_DIR/teskarn-bench" &
APP_PID=$!
WID=$(e2e_wait_window) || e2e_fail "the window did not appear"
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || e2e_fail "client area is ${WIDTH}x$HEIGHT, not 800x600"
xdotool windowfocus "$WID" 2>/dev/null
sleep 1
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended on its own"
python3 "$E2E_DIR/xclose.py" "$WID"
e2e_wait_exit "$APP_PID" 10
APP_PID=
[ "$RC" = 0 ] || e2e_fail "closing the window gave exit status $RC"
echo "PASS: window opened 800x600 and closed with exit code 0"
