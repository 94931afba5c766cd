#!/usr/bin/env bash
# The program on a bare X server, as desktop tools see it: found by its whole Japanese title,
# with its own icon; the pointer moved without a click lights the button under it; the version
# box is a dialog window of its own.
set -u
BUILD=$(cd "$1" && pwd)
source "$(dirname "$0")/lib.bash"
e2e_require
trap e2e_cleanup EXIT
e2e_start_xvfb
e2e_program_folder

e2e_launch "$PROGRAM_DIR/teskarn-bench"
# Tools that read only the legacy window name find it by its whole title.
TITLE="テスカーン～ミラノス Rezuzi～公式ベンチマークテスト"
FOUND=$(xdotool search --name "^$TITLE\$" 2>/dev/null | head -n 1)
[ "$FOUND" = "$WID" ] ||
  e2e_fail "no window named '$TITLE' by WM_NAME ($(xprop -id "$WID" WM_NAME 2>&1 | head -c 300))"
# Our own icon on the window: 64 x 64 ARGB, clear corners, an opaque middle.
xprop -id "$WID" -notype 32c _NET_WM_ICON >"$PROGRAM_DIR/icon.txt" 2>&1
python3 - "$PROGRAM_DIR/icon.txt" <<'PY' || e2e_fail "no icon of ours: $(head -c 200 "$PROGRAM_DIR/icon.txt")"
import sys
text = open(sys.argv[1]).read()
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()] if "=" in text else []
ok = len(values) == 2 + 64 * 64 and values[:2] == [64, 64]
pixel = lambda x, y: values[2 + y * 64 + x] & 0xFFFFFFFF
ok = ok and pixel(0, 0) >> 24 == 0 and pixel(32, 32) >> 24 == 255
print(f"icon: {values[:2]}, {len(values) - 2} pixels")
sys.exit(0 if ok else 1)
PY
xdotool windowfocus "$WID" 2>/dev/null
xdotool mousemove --window "$WID" 790 590
"$BUILD/le7tool" extract "$PROGRAM_DIR/data.le7" "$PROGRAM_DIR/unpacked" >/dev/null || e2e_fail "extract"

# Takes an F8 screenshot into $1; fails when none is written.
shot() {
  rm -f "$PROGRAM_DIR/scr_shot.bmp"
  e2e_key "$WID" F8
  for _ in $(seq 1 20); do
    [ -f "$PROGRAM_DIR/scr_shot.bmp" ] && break
    sleep 0.1
  done
  [ -f "$PROGRAM_DIR/scr_shot.bmp" ] || return 1
  sleep 0.2  # written whole
  mv "$PROGRAM_DIR/scr_shot.bmp" "$1"
}

# The start prompt, with the pointer away from its buttons.
PROMPT=no
for _ in $(seq 1 30); do
  sleep 1
  shot "$PROGRAM_DIR/away.bmp" || continue
  if python3 "$E2E_DIR/screenshot_check.py" "$PROGRAM_DIR/away.bmp" \
       "$PROGRAM_DIR/unpacked/DATA/title01.vh" >/dev/null; then
    PROMPT=yes
    break
  fi
done
[ "$PROMPT" = yes ] || e2e_fail "no F8 screenshot showed the start prompt"

# The pointer onto YES, no button pressed.
xdotool mousemove --window "$WID" 372 366
sleep 0.5
shot "$PROGRAM_DIR/on_yes.bmp" || e2e_fail "no screenshot with the pointer on YES"
python3 "$E2E_DIR/hover_check.py" "$PROGRAM_DIR/away.bmp" "$PROGRAM_DIR/on_yes.bmp" ||
  e2e_fail "the pointer on YES did not light the button"

# Ctrl+V: the version box comes up as a dialog window of its own, transient for the main
# window, and Enter (its OK) closes it. (The toolkit types the box's WM_NAME in a way xdotool
# cannot read, so it is found among the top-level windows.)
other_windows() {
  xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}' | while read -r id; do
    [ "$((id))" = "$WID" ] && continue
    xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && echo "$id"
  done
}
e2e_key "$WID" ctrl+v
BOX=
for _ in $(seq 1 50); do
  BOX=$(other_windows | head -n 1)
  [ -n "$BOX" ] && break
  sleep 0.1
done
[ -n "$BOX" ] || {
  grep -v ALSA "$PROGRAM_DIR/stderr.txt"
  e2e_fail "Ctrl+V brought up no dialog window"
}
xprop -id "$BOX" WM_TRANSIENT_FOR 2>/dev/null | grep -q "$(printf '0x%x' "$WID")" ||
  e2e_fail "window $BOX is not the main window's dialog: $(xprop -id "$BOX" 2>&1 | head -c 300)"
xdotool windowfocus "$BOX" 2>/dev/null
sleep 0.2
xdotool key Return
GONE=no
for _ in $(seq 1 50); do
  if [ -z "$(other_windows)" ]; then
    GONE=yes
    break
  fi
  sleep 0.1
done
[ "$GONE" = yes ] || e2e_fail "Enter did not close the version box"
sleep 1
[ -z "$(other_windows)" ] || e2e_fail "another box came up after the version box: $(other_windows)"
grep -q "Game Version" "$PROGRAM_DIR/stderr.txt" && e2e_fail "the version text went to stderr"
kill -0 "$APP_PID" 2>/dev/null || e2e_fail "the program ended with the version box"

python3 "$E2E_DIR/xclose.py" "$WID" 2>&1 | sed 's/^/xclose: /'
e2e_wait_exit "$APP_PID" 10
APP_PID=
[ "$RC" = 0 ] || {
  echo "program's stderr:"
  grep -v ALSA "$PROGRAM_DIR/stderr.txt"
  e2e_fail "closing the window gave exit status $RC"
}
echo "PASS: found by its title, our icon; the pointer lights YES without a click; Ctrl+V box"
