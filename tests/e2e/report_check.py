#!/usr/bin/env python3
"""Checks a teskarn-score report as a browser showed it.

  report_check.py dom DOM.html CONSOLE.log TIMED_FRAMES
      the page as the browser built it: no script, no console message, and as many points in
      the frame chart as frames were timed (past the chart's 2000, one per bucket of frames)
  report_check.py picture SHOT.png
      the page's screenshot: not blank, and the charts' colours are there
"""
import struct
import sys
import zlib

MAX_CHART_POINTS = 2000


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
    # Up to the chart's limit every frame is a point; past it, the slowest of each bucket of
    # ceil(timed / limit) frames is.
    bucket = max(1, -(-timed // MAX_CHART_POINTS))
    expected = -(-timed // bucket)
    svg = start_tag(dom, '<svg id="frames"')
    if svg is None:
        fail("no frame chart in the DOM")
    if attribute(svg, "data-points") != str(expected):
        fail("the chart says %s points, %d frames were timed" % (attribute(svg, "data-points"), timed))
    for cls in ("frame", "draw"):
        line = start_tag(dom, '<polyline class="%s"' % cls)
        if line is None:
            fail("no %s line in the chart" % cls)
        points = attribute(line, "points").split()
        if len(points) != expected:
            fail("the %s line has %d points, %d frames were timed" % (cls, len(points), timed))
        for p in points:
            x, _, y = p.partition(",")
            if not (0 <= float(x) <= 800 and 0 <= float(y) <= 240):
                fail("the %s line has a point off the chart: %s" % (cls, p))
    bars = dom.count('<rect class="bin"')
    if bars < 1:
        fail("the histogram has no bar")
    print("dom: %d points for %d timed frames, %d histogram bars, no console message"
          % (expected, timed, bars))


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
    # The charts' own fills: drawing, presenting and the histogram's bars.
    fills = {"drawing": (0x2A, 0x9D, 0x8F), "presenting": (0xF4, 0xA2, 0x61), "bars": (0x26, 0x46, 0x53)}
    print("picture: %dx%d, %d colours, %.1f %% not white, %s"
          % (width, height, len(counts), 100.0 * (total - white) / total,
             ", ".join("%s %d px" % (k, counts.get(v, 0)) for k, v in fills.items())))
    if len(counts) < 50:
        fail("only %d colours: the page looks blank" % len(counts))
    if total - white < total // 50:
        fail("fewer than 2 % of the pixels are not white")
    for name, colour in fills.items():
        if counts.get(colour, 0) < 100:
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
