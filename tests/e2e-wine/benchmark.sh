#!/usr/bin/env bash
# The Windows edition under Wine in a private X server, driven with xdotool: the window appears
# with its title, F8 writes a 24-bit scr_shot.bmp next to the exe showing the start prompt over
# the title art, Enter starts a pass and the score box follows, Escape at the again prompt ends
# the program with 0; a second start beside the first shows the already-running box and ends;
# teskarn-score.exe measures a short pass from the same folder; a damaged data.le7 gives the
# load-failure box and an orderly end. The programs live in a folder named "Café": on code page
# 1252 its last byte, 0xE9, is a letter that code page 932 would take for a lead byte.
#   benchmark.sh WINDOWS_BUILD_DIR
set -u
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../e2e/lib.bash"
e2e_require
E2E_ROOT="$(mktemp -d /tmp/teskarn-e2e-wine.XXXXXX)"
trap 'e2e_cleanup; rm -rf "$E2E_ROOT"' EXIT
export TESKARN_WINEPREFIX="$BUILD/wineprefix"
# Wine takes its ANSI code page from the locale (scripts/install-deps.sh windows generates it).
export LC_ALL=en_US.UTF-8
WINE="$HERE/../../cmake/wine-run.sh"
e2e_start_xvfb

PROGRAM_DIR="$E2E_ROOT/Café"
mkdir "$PROGRAM_DIR"
cp "$BUILD/teskarn-bench.exe" "$BUILD/data.le7" "$PROGRAM_DIR/"
"$WINE" "$BUILD/le7tool.exe" extract "$PROGRAM_DIR/data.le7" "$PROGRAM_DIR/unpacked" >/dev/null \
  || e2e_fail "extract"

e2e_launch "$WINE" "$PROGRAM_DIR/teskarn-bench.exe"
TITLE=$(xdotool getwindowname "$WID")
[ "$TITLE" = "テスカーン～ミラノス Rezuzi～公式ベンチマークテスト" ] || e2e_fail "window title '$TITLE'"
xdotool windowfocus "$WID" 2>/dev/null
xdotool mousemove --window "$WID" 790 590

e2e_wait_prompt "$WID" 40 0.5

# A second start while the first runs: the already-running box, then an orderly end.
"$WINE" "$PROGRAM_DIR/teskarn-bench.exe" >/dev/null 2>&1 &
SECOND_PID=$!
BOX=
for _ in $(seq 1 100); do
  BOX=$(xdotool search --name "^TESKARN$" 2>/dev/null | head -n 1)
  [ -n "$BOX" ] && break
  sleep 0.1
done
[ -n "$BOX" ] || { kill "$SECOND_PID"; e2e_fail "the second start showed no already-running box"; }
xdotool windowfocus "$BOX" 2>/dev/null
e2e_key "$BOX" Return
e2e_wait_exit "$SECOND_PID" 15
[ "$RC" = 0 ] || e2e_fail "the second start ended with $RC"

xdotool windowfocus "$WID" 2>/dev/null
e2e_key "$WID" Return           # YES: one 6000 ms pass
for _ in $(seq 1 40); do
  sleep 1
  grep -q "frames in 6000 ms" "$PROGRAM_DIR/stdout.txt" && break
done
grep -q "frames in 6000 ms" "$PROGRAM_DIR/stdout.txt" || e2e_fail "no pass was measured"
sleep 1
e2e_key "$WID" Return           # OK on the score box
sleep 1
e2e_key "$WID" Escape           # NO at the again prompt
e2e_wait_exit "$APP_PID" 15
APP_PID=
[ "$RC" = 0 ] || e2e_fail "Escape at the again prompt gave exit status $RC"
echo "score: $(cat "$PROGRAM_DIR/stdout.txt")"

# teskarn-score beside the program: its data from its own folder, a real window, one short pass.
cp "$BUILD/teskarn-score.exe" "$PROGRAM_DIR/"
"$WINE" "$PROGRAM_DIR/teskarn-score.exe" --pass-ms 500 --json --no-history >"$PROGRAM_DIR/score.txt" 2>&1 \
  || { cat "$PROGRAM_DIR/score.txt"; e2e_fail "teskarn-score.exe failed"; }
grep -q '^{"pass":1,"frames":[1-9]' "$PROGRAM_DIR/score.txt" \
  || { cat "$PROGRAM_DIR/score.txt"; e2e_fail "teskarn-score.exe measured no frames"; }

# A damaged archive: the load-failure box (captioned with the title), Enter, exit 0.
head -c 3000 "$BUILD/data.le7" >"$PROGRAM_DIR/data.le7"
"$WINE" "$PROGRAM_DIR/teskarn-bench.exe" >/dev/null 2>&1 &
APP_PID=$!
BOX=$(e2e_wait_window) || e2e_fail "a damaged archive showed no box"
sleep 0.5
xdotool windowfocus "$BOX" 2>/dev/null
e2e_key "$BOX" Return
e2e_wait_exit "$APP_PID" 15
APP_PID=
[ "$RC" = 0 ] || e2e_fail "a damaged archive ended with $RC"
echo "PASS: title, prompt screenshot, already-running box, one pass, Escape exit 0, damaged archive"
