#!/usr/bin/env python3
"""Writes the seed archives of fuzz-startup into a folder.

Small stand-ins for every entry start-up and the title scene load: fonts whose frames share one
record, a tiny large-font sheet, and flat title pictures. Small entries are stored, so that a
mutated byte lands in the image itself; the two title pictures are one LZSS stream shared by
both entries (an 800 x 600 picture cannot be smaller, as the reader bounds the expansion ratio).
A bare start-up set of headers and empty frames only, and the font without frames that
measuring once read past its block, complete the set.
"""
import struct
import sys
from pathlib import Path


def palette(seed):
    return bytes((i * 7 + seed * 3 + c * 85) & 0xFF for i in range(256) for c in range(3))


def coded_row(width, runs):
    """runs: (start, [indices]) in order; the row's skips and runs add up to width."""
    out = bytearray()
    x = 0
    first = True
    for start, pixels in runs:
        out += struct.pack("<H", start - x)
        out += struct.pack("<H", len(pixels)) + bytes(pixels)
        x = start + len(pixels)
        first = False
    if first:
        return struct.pack("<H", 0)
    out += struct.pack("<H", width - x)
    return struct.pack("<H", len(out)) + out


def frame(width, height, rows, top=0, bottom=0, palette_number=0):
    """rows: one list of runs per stored row (height - top - bottom of them)."""
    assert len(rows) == height - top - bottom
    head = struct.pack("<4sHHHBBB3s", b"FRAM", width, height, palette_number, 0, top, bottom,
                       b"\0\0\0")
    return head + b"".join(coded_row(width, r) for r in rows)


def v12(palettes, records, layout):
    """layout: for each frame, the index of its record (frames may share one)."""
    tables = 8 + 4 * len(layout) + 768 * len(palettes)
    starts = []
    pos = tables
    for r in records:
        starts.append(pos)
        pos += len(r)
    out = struct.pack("<4sHH", b"V12\0", len(palettes), len(layout))
    out += b"".join(struct.pack("<I", starts[i]) for i in layout)
    out += b"".join(palettes) + b"".join(records)
    return out


def glyph(width=8, height=10, column=5):
    rows = [[(1, [1, 2])], [(column, [3])], [], [(0, [4] * (column + 1))]]
    rows += [[] for _ in range(height - 2 - len(rows))]
    return frame(width, height, rows, top=1, bottom=1)


def strip_font(count, column):
    return v12([palette(count)], [frame(8, 10, [], top=10), glyph(column=column)],
               [0] + [1] * (count - 1))


def message_box():
    box = frame(400, 180, [[(0, [9] * 40)]] + [[(0, [9]), (399, [9])] for _ in range(4)]
                + [[] for _ in range(174)] + [[(360, [9] * 40)]])
    plate = frame(94, 24, [[(0, [20] * 8), (86, [20] * 8)] for _ in range(4)], top=10, bottom=10)
    label = frame(94, 24, [[(30, [30] * 30)] for _ in range(4)], top=10, bottom=10)
    return v12([palette(1)], [box, plate, label], [0, 1, 2, 2, 2, 2])


def lzss_literals(data):
    out = bytearray()
    for i in range(0, len(data), 8):
        group = data[i:i + 8]
        out.append((1 << len(group)) - 1 if len(group) < 8 else 0xFF)
        out += group
    return bytes(out)


def flat_picture_stream(width, height):
    """A VH header as literals, then references to the zero-filled window: a black picture."""
    out = bytearray(lzss_literals(struct.pack("<4sHH", b"VH16", width, height)))
    # The reader leaves the part after an early end of the stream zero, but bounds the
    # expansion ratio: stop at the shortest stream it accepts for this size.
    expanded = 8 + width * height * 2
    while 9 * len(out) + (64 << 10) < expanded:
        out += b"\x00" + b"\x00\x0f" * 8  # 8 x 18 zero bytes from window position 0
    return bytes(out)


def directory_stream(entries):
    """The expanded directory: root DATA with every entry as a file."""
    files = b""
    for name, method, expanded, stored, offset in entries:
        files += struct.pack("<BBHIII", len(name), method, 0, expanded, stored, offset) + name
    return struct.pack("<B3sII", 4, b"\0\0\0", len(files), 0) + b"DATA" + files


def archive(items):
    """items: (name, method, expanded size, bytes in the file, or a str naming an earlier entry
    whose bytes it shares)."""
    # The directory's size does not depend on the offsets: lay it out once with zeros.
    probe = directory_stream([(n, m, e, 0, 0) for n, m, e, _ in items])
    expanded_dir = len(probe)
    stored_dir = len(lzss_literals(probe))
    position = 16 + stored_dir
    blobs = bytearray()
    placed = {}
    entries = []
    for name, method, expanded, body in items:
        if isinstance(body, bytes):
            placed[name] = (position + len(blobs), len(body))
            blobs += body
        at, size = placed[name if isinstance(body, bytes) else body.encode()]
        entries.append((name, method, expanded, size, at - (stored_dir - expanded_dir)))
    directory = lzss_literals(directory_stream(entries))
    assert len(directory) == stored_dir
    header = struct.pack("<4sIII", b"LE-7", stored_dir, expanded_dir, 0)
    return header + bytes(~b & 0xFF for b in directory) + bytes(blobs)


def stored(name, body):
    return (name, 0, len(body), body)


def startup_items():
    advances = lzss_literals(bytes([8, 9, 10, 11, 12, 13, 14, 15] * 4))
    sheet = large_font_sheet()
    cursor = v12([palette(2)], [frame(12, 12, [[(r, [1])] for r in range(12)])], [0])
    return [
        stored(b"ver.txt", b"100 0"),
        stored(b"font_alf.v12", strip_font(3, 6)),
        stored(b"font_alf_s.v12", strip_font(68, 5)),
        stored(b"font_num.v12", strip_font(48, 4)),
        stored(b"font_kana.v12", strip_font(87, 7)),
        stored(b"FONT_SKAI.V12", sheet),
        (b"pf_skai.pff", 1, 65536, advances),
        stored(b"curs.v12", cursor),
        stored(b"mes_box.v12", message_box()),
    ]


def bare(width, height, count):
    """A V12 of no palettes whose frames are all one empty record: the smallest entry a
    loader takes, so that a mutation lands in its few header bytes."""
    return v12([], [frame(width, height, [], top=height)], [0] * count)


def bare_startup_items():
    return [
        stored(b"ver.txt", b"100 0"),
        stored(b"font_alf.v12", bare(8, 10, 1)),
        stored(b"font_alf_s.v12", bare(8, 10, 52)),
        stored(b"font_num.v12", bare(8, 10, 48)),
        stored(b"font_kana.v12", bare(8, 10, 87)),
        stored(b"FONT_SKAI.V12", bare(20, 20, 1)),
        (b"pf_skai.pff", 1, 65536, lzss_literals(bytes([8] * 8))),
        stored(b"curs.v12", bare(12, 12, 1)),
        stored(b"mes_box.v12", bare(400, 180, 6)),
    ]


def title_items():
    picture = flat_picture_stream(800, 600)
    logo = v12([palette(3)], [frame(64, 16, [[(8, [1] * 48)] for _ in range(16)])], [0])
    return [
        (b"title01.vh", 1, 8 + 800 * 600 * 2, picture),
        (b"title02.vh", 1, 8 + 800 * 600 * 2, "title01.vh"),
        stored(b"title.v12", logo),
    ]


def large_font_sheet():
    return v12([palette(5)], [frame(40, 20, [[(0, [1] * 40)] for _ in range(20)])], [0])


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--sheet":
        # A small stand-in for the large font's sheet, for a seed made from the default data:
        #   le7tool extract build/data.le7 D; rm D/DATA/title*
        #   make_startup_seeds.py --sheet D/DATA/FONT_SKAI.V12
        #   le7tool pack D/DATA fuzz/corpus/startup/seed-default-startup-set
        Path(sys.argv[2]).write_bytes(large_font_sheet())
        return
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/startup")
    out.mkdir(parents=True, exist_ok=True)
    (out / "seed-startup-set").write_bytes(archive(startup_items()))
    (out / "seed-both-sets").write_bytes(archive(startup_items() + title_items()))
    (out / "seed-bare-startup-set").write_bytes(archive(bare_startup_items()))
    # Once measured from a frame that does not exist.
    items = [stored(b"font_alf.v12", v12([palette(3)], [], [])) if item[0] == b"font_alf.v12"
             else item for item in startup_items()]
    (out / "regression-font-without-frames").write_bytes(archive(items))


if __name__ == "__main__":
    main()
