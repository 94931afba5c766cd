#!/usr/bin/env python3
"""Checks an F8 screenshot of the start prompt against the title picture it shows.

usage: screenshot_check.py SCR_SHOT.BMP TITLE01.VH MODE
MODE "prompt": the title art is shown outside the message box and the box covers the centre.
Prints what it found; exit status 0 when the picture is as expected.
"""
import struct
import sys


def read_bmp(path):
    data = open(path, "rb").read()
    assert data[:2] == b"BM", "not a BMP"
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bpp, = struct.unpack_from("<H", data, 28)
    assert (width, height, bpp) == (800, 600, 24), (width, height, bpp)
    row = (width * 3 + 3) // 4 * 4
    assert len(data) == 54 + row * height, len(data)

    def pixel(x, y):  # top-down coordinates; rows are stored bottom first
        base = offset + (height - 1 - y) * row + 3 * x
        b, g, r = data[base], data[base + 1], data[base + 2]
        return r, g, b
    return pixel


def read_vh(path):
    data = open(path, "rb").read()
    width, height = struct.unpack_from("<HH", data, 4)

    def pixel(x, y):
        p, = struct.unpack_from("<H", data, 8 + 2 * (y * width + x))
        return tuple(expand(c) for c in ((p >> 7) & 0xF8, (p >> 2) & 0xF8, (p & 0x1F) << 3))
    return pixel


def expand(c8):
    return 0 if c8 == 0 else 255 if c8 == 248 else c8 + 2


def main():
    shot = read_bmp(sys.argv[1])
    title = read_vh(sys.argv[2])
    # Outside the box, the headline and the cursor: exactly the first title picture.
    points = [(x, y) for y in range(100, 600, 7) for x in range(0, 800, 13)
              if not (150 <= x <= 650 and 150 <= y <= 460)]
    same = sum(shot(x, y) == title(x, y) for x, y in points)
    # Inside the box's text area the picture differs from the title art.
    inside = [(x, y) for y in range(250, 330, 5) for x in range(300, 500, 5)]
    covered = sum(shot(x, y) != title(x, y) for x, y in inside)
    print(f"title art outside the box: {same}/{len(points)}; box over the centre: {covered}/{len(inside)}")
    ok = same >= 0.97 * len(points) and covered >= 0.9 * len(inside)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
