#!/usr/bin/env bash
# teskarn-score's report as a reader sees it: a real short pass on SDL's offscreen driver, its
# page opened in headless Chromium. The page runs no script and logs nothing to the console,
# its frame chart and histogram account for every timed frame (report_check.py says how), and
# its screenshot shows the charts.
set -u
BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/lib.bash"
e2e_browser_setup report

# A real pass: 300 ms on the offscreen driver.
(unset DISPLAY WAYLAND_DISPLAY TESKARN_PRESENT TESKARN_HISTORY; SDL_VIDEODRIVER=offscreen \
  HOME="$WORK" XDG_DATA_HOME="$WORK/data" "$BUILD/teskarn-score" --json --pass-ms 300 --report "$WORK/report.html" \
  --results-file "$WORK/results.csv" >"$WORK/out.txt" 2>"$WORK/err.txt") ||
  e2e_fail "teskarn-score failed: $(cat "$WORK/err.txt")"
TIMED=$(python3 -c '
import csv, json, sys
lines = open(sys.argv[1]).read().splitlines()
passes = [json.loads(l) for l in lines[1:]]
rows = list(csv.DictReader(open(sys.argv[2])))
assert len(passes) == 1 and len(rows) == 1, (lines, rows)
assert int(rows[0]["frames"]) == passes[0]["frames"], (rows[0]["frames"], passes[0]["frames"])
assert passes[0]["timed_frames"] > 0
print(passes[0]["timed_frames"])' "$WORK/out.txt" "$WORK/results.csv") ||
  e2e_fail "the pass's JSON and CSV do not agree: $(cat "$WORK/out.txt")"
echo "pass: $TIMED frames timed, page $(wc -c <"$WORK/report.html") bytes"

START=$EPOCHREALTIME
e2e_browser --enable-logging=stderr --v=0 --dump-dom "file://$WORK/report.html" \
  >"$WORK/dom.html" 2>"$WORK/console.log" || e2e_fail "chromium --dump-dom failed (status $?)"
python3 "$E2E_DIR/report_check.py" dom "$WORK/dom.html" "$WORK/console.log" "$TIMED" || exit 1

e2e_browser --window-size=900,2600 --screenshot="$WORK/report.png" "file://$WORK/report.html" \
  >/dev/null 2>"$WORK/shot.log" || e2e_fail "chromium --screenshot failed (status $?)"
[ -s "$WORK/report.png" ] || e2e_fail "chromium wrote no screenshot"
python3 "$E2E_DIR/report_check.py" picture "$WORK/report.png" || exit 1
echo "browser runs: $(awk "BEGIN{printf \"%.1f\", $EPOCHREALTIME - $START}") s"
