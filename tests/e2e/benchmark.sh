#!/usr/bin/env bash
# The whole benchmark in a real X window, driven with xdotool: logo and wipe, the start prompt
# over the title art (checked through the program's own F8 screenshot), Enter starts a pass,
# Enter closes the score box, Escape at the again prompt ends the program with exit code 0.
# A second run closes the window in the middle of a pass.
set -u
BUILD=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
e2e_require
trap e2e_cleanup EXIT
e2e_start_xvfb
e2e_program_folder

e2e_launch "$PROGRAM_DIR/teskarn-bench"
xdotool windowfocus "$WID" 2>/dev/null
xdotool mousemove --window "$WID" 790 590
"$BUILD/le7tool" extract "$PROGRAM_DIR/data.le7" "$PROGRAM_DIR/unpacked" >/dev/null || e2e_fail "extract"
# Logo, pause, fade and wipe take about 4 s; then the start prompt is up.
e2e_wait_prompt "$WID" 30 0.3

e2e_key "$WID" Return           # YES: one 6000 ms pass
for _ in $(seq 1 30); do
  sleep 1
  grep -q "frames in 6000 ms" "$PROGRAM_DIR/stdout.txt" && break
done
grep -q "frames in 6000 ms" "$PROGRAM_DIR/stdout.txt" || e2e_fail "no pass was measured"
e2e_key "$WID" Return           # OK on the score box
sleep 1
e2e_key "$WID" Escape           # NO at the again prompt
e2e_wait_exit "$APP_PID" 10
APP_PID=
[ "$RC" = 0 ] || e2e_fail "Escape at the again prompt gave exit status $RC"
echo "score: $(cat "$PROGRAM_DIR/stdout.txt")"

# Second run, on a fresh X server and program folder: close the window in the middle of a pass.
kill "$XVFB_PID" 2>/dev/null
wait "$XVFB_PID" 2>/dev/null
rm -rf "$PROGRAM_DIR"
e2e_start_xvfb
e2e_program_folder
"$PROGRAM_DIR/teskarn-bench" >"$PROGRAM_DIR/output.txt" 2>&1 &
APP_PID=$!
WID=$(e2e_wait_window) || {
  grep -v ALSA "$PROGRAM_DIR/output.txt"
  xdotool search --name . getwindowname %@ 2>/dev/null
  e2e_fail "the window did not appear in the second run"
}
xdotool windowfocus "$WID" 2>/dev/null
sleep 8
e2e_key "$WID" Return
sleep 3
python3 "$E2E_DIR/xclose.py" "$WID"
e2e_wait_exit "$APP_PID" 10
APP_PID=
[ "$RC" = 0 ] || e2e_fail "closing mid-pass gave exit status $RC"
echo "PASS: prompt over the title art, one pass measured, Escape and mid-pass close exit 0"
