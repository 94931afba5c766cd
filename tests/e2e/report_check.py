#!/usr/bin/env python3
"""Checks a teskarn-score report as a browser showed it.

  report_check.py dom DOM.html CONSOLE.log TIMED_FRAMES
      the page as the browser built it: no script, no console message; the frame chart has a
      bucket of time per 100 frames (at least 30 or one per frame, at most 200), every point
      inside its plot, ticks that rise, and marks only for frames above its scale; the
      histogram counts every timed frame once, and its bar of slower frames holds as many as
      the chart marks
  report_check.py picture SHOT.png
      the page's screenshot: not blank, and the charts' colours are there beyond their legends
"""
import re
import struct
import sys
import zlib

FRAMES_PER_BUCKET, MIN_CHART_BUCKETS, MAX_CHART_BUCKETS = 100, 30, 200
PLOT_LEFT, PLOT_RIGHT, PLOT_TOP, PLOT_BOTTOM = 60, 784, 34, 274


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def attribute(tag_text, name):
    """The value of attribute `name` in the text of one start tag, or None."""
    key = " " + name + '="'
    at = tag_text.find(key)
    if at < 0:
        return None
    start = at + len(key)
    return tag_text[start:tag_text.index('"', start)]


def start_tag(dom, opening):
    """The text of the first start tag that begins with `opening`, or None."""
    at = dom.find(opening)
    if at < 0:
        return None
    return dom[at:dom.index(">", at)]


def element(dom, opening, closing):
    """The text from the first `opening` to the `closing` after it, or None."""
    at = dom.find(opening)
    if at < 0:
        return None
    return dom[at:dom.index(closing, at) + len(closing)]


def numbers_in_path(d):
    """The coordinates of an SVG path of M, L, H and V commands, as (x, y) with None unknown."""
    points, x, y = [], None, None
    for command, args in re.findall(r"([MLHVlhz])([^MLHVlhz]*)", d):
        values = [float(v) for v in args.replace(",", " ").split()]
        if command in "ML":
            x, y = values
        elif command == "H":
            x = values[0]
        elif command == "V":
            y = values[0]
        else:
            continue
        points.append((x, y))
    return points


def check_dom(dom_path, console_path, timed):
    with open(dom_path, encoding="utf-8") as f:
        dom = f.read()
    with open(console_path, encoding="utf-8", errors="replace") as f:
        console = [line for line in f if ":CONSOLE" in line]
    if console:
        fail("the browser's console has messages:\n" + "".join(console[:5]))
    if "<script" in dom.lower():
        fail("the page has a script element")
    if "<h1>teskarn-score report</h1>" not in dom:
        fail("the browser did not build the page (no heading in the DOM)")
    if 'id="description"' not in dom or '<td class="validity' not in dom:
        fail("the page has no description table or no validity beside the score")

    chart = element(dom, '<svg id="frames"', "</svg>")
    if chart is None:
        fail("no frame chart in the DOM")
    tag = start_tag(chart, "<svg")
    buckets = int(attribute(tag, "data-buckets"))
    if buckets != min(timed, max(MIN_CHART_BUCKETS, min(MAX_CHART_BUCKETS, timed // FRAMES_PER_BUCKET))):
        fail("the chart has %d buckets for %d timed frames" % (buckets, timed))
    top_ms = float(attribute(tag, "data-top-ms"))
    median = start_tag(chart, '<path class="median"')
    if median is None:
        fail("no median line in the chart")
    shapes = [("median", numbers_in_path(attribute(median, "d")))]
    for cls in ("p99-band", "worst-band"):
        for polygon in re.findall(r'<polygon class="%s"[^>]*>' % cls, chart):
            shapes.append((cls, [tuple(float(v) for v in p.split(","))
                                 for p in attribute(polygon, "points").split()]))
    if len(shapes) < 2:
        fail("the chart has no band up to the 99th percentile")
    for name, points in shapes:
        for x, y in points:
            if not (PLOT_LEFT - 0.05 <= x <= PLOT_RIGHT + 0.05 and PLOT_TOP - 0.05 <= y <= PLOT_BOTTOM + 0.05):
                fail("the chart's %s has a point off the plot: %s,%s" % (name, x, y))
    ticks = [float(t) for t in re.findall(
        r'<text class="tick"[^>]*text-anchor="end">([0-9.]+)</text>', element(chart, '<g class="y-ticks"', "</g>"))]
    if len(ticks) < 2 or ticks != sorted(ticks) or ticks[0] != 0 or ticks[-1] > top_ms + 1e-9:
        fail("the chart's ms ticks are not 0 rising to at most its top %.3f: %s" % (top_ms, ticks))
    marked = 0
    for mark in re.findall(r'<path class="stall"[^>]*>', chart):
        if float(attribute(mark, "data-ms")) <= top_ms:
            fail("a stall mark of %s ms is not above the scale's top %.3f ms" % (attribute(mark, "data-ms"), top_ms))
        marked += int(attribute(mark, "data-frames"))
    if chart.count('class="legend"') != 1 or "median</text>" not in chart:
        fail("the chart has no legend")

    histogram = element(dom, '<svg id="histogram"', "</svg>")
    if histogram is None:
        fail("no histogram in the DOM")
    bins = [int(n) for n in re.findall(r'<rect class="bin" data-frames="([0-9]+)"', histogram)]
    over = [int(n) for n in re.findall(r'<rect class="over" data-frames="([0-9]+)"', histogram)]
    if not bins or sum(bins) + sum(over) != timed:
        fail("the histogram holds %d frames in %d bars and %s beyond, %d were timed"
             % (sum(bins), len(bins), over, timed))
    if sum(over) != marked:
        fail("the chart marks %d frames above its scale, the histogram has %s beyond it" % (marked, over))
    percentiles = element(dom, '<table id="percentiles"', "</table>")
    frame_row = re.search(r"<th>Frame \(ms\)</th>((?:<td>[0-9.]+</td>){5})", percentiles)
    if frame_row is None or "%.3f" % top_ms != re.findall(r"<td>([0-9.]+)</td>", frame_row.group(1))[3]:
        fail("the chart's top %.3f ms is not the table's 99.9th percentile" % top_ms)
    print("dom: %d buckets for %d timed frames, top %.3f ms, %d frames marked above it, "
          "%d histogram bars, no console message" % (buckets, timed, top_ms, marked, len(bins)))


def png_pixels(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG")
    at, idat, width, height, channels = 8, b"", 0, 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                fail("unexpected PNG kind: depth %d colour %d interlace %d" % (depth, colour, interlace))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def check_picture(path):
    width, height, rows = png_pixels(path)
    counts = {}
    for row in rows:
        for p in row:
            counts[p] = counts.get(p, 0) + 1
    total = width * height
    white = counts.get((255, 255, 255), 0)
    # The charts' own fills, each more than its legend's swatch (16 x 12 px) shows.
    fills = {"bands": (0x6B, 0xAE, 0xD6), "bars": (0x26, 0x46, 0x53)}
    print("picture: %dx%d, %d colours, %.1f %% not white, %s"
          % (width, height, len(counts), 100.0 * (total - white) / total,
             ", ".join("%s %d px" % (k, counts.get(v, 0)) for k, v in fills.items())))
    if len(counts) < 50:
        fail("only %d colours: the page looks blank" % len(counts))
    if total - white < total // 50:
        fail("fewer than 2 % of the pixels are not white")
    for name, colour in fills.items():
        if counts.get(colour, 0) < 400:
            fail("the %s colour #%02x%02x%02x covers %d pixels: a chart is missing"
                 % ((name,) + colour + (counts.get(colour, 0),)))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "dom":
        check_dom(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) == 3 and sys.argv[1] == "picture":
        check_picture(sys.argv[2])
    else:
        fail("usage: report_check.py dom DOM CONSOLE TIMED | picture PNG")


if __name__ == "__main__":
    main()
