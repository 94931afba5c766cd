#!/usr/bin/env python3
"""Compares two F8 screenshots of the start prompt: the pointer away from the buttons, and the
pointer resting on YES. The YES button must be lit (its plate differs where the cursor is not
drawn) and NO must be untouched.

usage: hover_check.py AWAY.BMP ON_YES.BMP
"""
import sys

from screenshot_check import read_bmp

# The default message box is 440 x 180, centred: YES at (286, 348), NO at (416, 348), 94 x 24.
YES = (286, 348)
NO = (416, 348)
SIZE = (94, 24)


def region(x0, y0, x1, y1):
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1)]


def main():
    away = read_bmp(sys.argv[1])
    on_yes = read_bmp(sys.argv[2])
    # The pointer rests near YES's right end; the cursor is drawn right of and below it.
    yes = region(YES[0] + 2, YES[1] + 2, YES[0] + 74, YES[1] + SIZE[1] - 2)
    no = region(NO[0], NO[1], NO[0] + SIZE[0], NO[1] + SIZE[1])
    lit = sum(away(x, y) != on_yes(x, y) for x, y in yes)
    changed_no = sum(away(x, y) != on_yes(x, y) for x, y in no)
    print(f"YES plate changed: {lit}/{len(yes)}; NO changed: {changed_no}/{len(no)}")
    return 0 if lit >= 0.5 * len(yes) and changed_no == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
