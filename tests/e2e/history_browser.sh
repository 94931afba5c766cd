#!/usr/bin/env bash
# The results history's page and the comparison of three runs as a reader sees them: a history
# of literal runs on three machines (one run with a busy pass, one with a pass that did not
# count), both pages opened in headless Chromium. No script runs and the console stays silent,
# every run is on its machine's chart and in the tables, every compared run on the count chart.
# SHOTS=DIR keeps the screenshots there.
set -u
BUILD=$(cd "$1" && pwd)
. "$(dirname "$0")/lib.bash"
e2e_browser_setup history
score() {
  HOME="$WORK" XDG_DATA_HOME="$WORK/data" TESKARN_HISTORY="$WORK/history" \
    "$BUILD/teskarn-score" "$@"
}

# machine, label, date, passes as frames:v (valid), :b (busy) or :x (not valid)
mkdir -p "$WORK/history"
python3 - "$WORK/history" <<'PY' || e2e_fail "cannot write the fixture history"
import json, sys
runs = [
    ("aaaa000011112222", "Xeon, first", "2026-11-01T09:00:00+01:00", "1200:v 1210:v 1190:v"),
    ("aaaa000011112222", "Xeon, new driver", "2026-11-08T09:00:00+01:00", "1250:v 1240:b 1260:v"),
    ("aaaa000011112222", "Xeon, hot", "2026-11-15T09:00:00+01:00", "1100:v 300:x 1120:v"),
    ("bbbb333344445555", "Laptop", "2026-11-02T18:30:00-05:00", "800:v 790:v"),
    ("bbbb333344445555", "Laptop, mains", "2026-11-03T18:30:00-05:00", "850:v 845:v"),
    ("cccc666677778888", "Old desktop", "2026-11-05T12:00:00Z", "400:v 420:v 410:v"),
]
edges = [500, 1000, 1500, 2000, 2500, 3000, 4000, 5000, 6000, 8000, 10000, 12000, 15000,
         20000, 25000, 33000, 50000, 100000]
for i, (machine, label, date, passes) in enumerate(runs):
    record = {"format": "teskarn-bench result", "format_version": 1, "program": "teskarn-score",
              "date": date, "label": label, "machine": machine, "pass_ms": 6000,
              "description": {"os": "Debian GNU/Linux 12", "cpu": "CPU of " + machine[:4],
                              "driver": "x11" if i % 2 else "offscreen",
                              "data_sha256": "ab" * 32},
              "histogram_edges_us": edges, "passes": []}
    for text in passes.split():
        frames, kind = text.split(":")
        h = [0] * 19
        h[8 + i % 3] = int(frames) - 5
        h[16] = 5
        record["passes"].append({"frames": int(frames), "valid": kind != "x",
                                 "busy": kind == "b", "histogram": h})
    with open("%s/run-%d.json" % (sys.argv[1], i), "w") as f:
        json.dump(record, f)
PY

score --history --report "$WORK/history.html" >"$WORK/list.txt" 2>"$WORK/list.err" ||
  e2e_fail "--history failed: $(cat "$WORK/list.err")"
[ "$(wc -l <"$WORK/list.txt")" -eq 7 ] || e2e_fail "--history listed: $(cat "$WORK/list.txt")"
score --compare "Xeon, first" "Xeon, new driver" "Xeon, hot" "Laptop" \
  --report "$WORK/compare.html" >"$WORK/compare.txt" 2>"$WORK/compare.err" ||
  e2e_fail "--compare failed: $(cat "$WORK/compare.err")"

for page in history compare; do
  e2e_browser --enable-logging=stderr --v=0 --dump-dom "file://$WORK/$page.html" \
    >"$WORK/$page.dom" 2>"$WORK/$page.console" || e2e_fail "chromium --dump-dom $page failed"
  e2e_browser --window-size=1000,2400 --screenshot="$WORK/$page.png" "file://$WORK/$page.html" \
    >/dev/null 2>"$WORK/$page.shot.log" || e2e_fail "chromium --screenshot $page failed"
  [ -s "$WORK/$page.png" ] || e2e_fail "chromium wrote no screenshot of $page"
  if [ -n "${SHOTS:-}" ]; then cp "$WORK/$page.png" "$SHOTS/$page.png"; fi
done

python3 - "$WORK" <<'PY' || exit 1
import re, sys
work = sys.argv[1]
def fail(message):
    print("FAIL: " + message)
    sys.exit(1)
for page in ("history", "compare"):
    console = [l for l in open("%s/%s.console" % (work, page), errors="replace") if ":CONSOLE" in l]
    if console:
        fail("%s: the browser's console has messages:\n%s" % (page, "".join(console[:5])))
    dom = open("%s/%s.dom" % (work, page), encoding="utf-8").read()
    if "<script" in dom.lower():
        fail(page + ": the page has a script")
    if "</html>" not in dom:
        fail(page + ": the browser did not build the whole page")

dom = open(work + "/history.dom", encoding="utf-8").read()
# Machines ranked by median valid score: the Xeon (1200), the laptop (822.5), the old desktop.
ranked = re.findall(r'<tr><td>(\d)</td><td class="value"><a href="#machine-\d">([0-9a-f]+)</a>', dom)
if [m for _, m in ranked] != ["aaaa00001111", "bbbb33334444", "cccc66667777"]:
    fail("machines ranked %s" % ranked)
for section, labels in ((1, ["Xeon, first", "Xeon, new driver", "Xeon, hot"]),
                        (2, ["Laptop", "Laptop, mains"]), (3, ["Old desktop"])):
    chart = dom[dom.index('<svg class="history" id="history-%d"' % section):]
    chart = chart[:chart.index("</svg>")]
    on_chart = re.findall(r'<g class="run" data-label="([^"]*)"', chart)
    if on_chart != labels:
        fail("chart %d shows runs %s, not %s" % (section, on_chart, labels))
    table = dom[dom.index('id="runs-%d"' % section):]
    table = table[:table.index("</table>")]
    for label in labels:
        if '<td class="value">%s</td>' % label not in table:
            fail("table %d lacks %s" % (section, label))
chart = dom[dom.index('id="history-1"'):]
chart = chart[:chart.index("</svg>")]
if chart.count('class="pass busy"') != 1 or chart.count('class="busy-ring"') != 1:
    fail("the busy pass is not marked once")
if chart.count('class="pass invalid"') != 1:
    fail("the pass that did not count is not drawn hollow once")

dom = open(work + "/compare.dom", encoding="utf-8").read()
counts = dom[dom.index('<svg id="counts"'):]
counts = counts[:counts.index("</svg>")]
for letter, passes in (("A", 3), ("B", 3), ("C", 3), ("D", 2)):
    dots = len(re.findall(r"<title>%s, pass \d+: \d+ frames" % letter, counts))
    if dots != passes:
        fail("run %s has %d dots on the count chart, not %d" % (letter, dots, passes))
if "beyond the noise" not in dom and "within the noise" not in dom:
    fail("the comparison page gives no verdict")
if dom.count('<tr class="run">') != 4:
    fail("the comparison's table has not four runs")
print("history and comparison pages: no script, no console message, every run on its chart")
PY
