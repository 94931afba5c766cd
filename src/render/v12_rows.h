// The coded rows of a V12 frame, read in one place: every reader of the row format (drawing,
// index decoding, checking at load, row marks, the tools' exports) walks rows with these, so a
// rule of the format is written down once.
//
// A coded row is a u16 length and that many bytes: u16 skip, then { u16 run, run palette
// indices, u16 skip } repeated; the final skip may be left out, and a length of 0 is a wholly
// transparent row with nothing after it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/bytes.h"

// One coded row: the bytes after its length field.
struct V12Row {
    const std::uint8_t* bytes;
    std::uint32_t length;
    // Where the next coded row starts.
    const std::uint8_t* next() const { return bytes + length; }
};

// The row whose length field is at p.
inline V12Row v12_row_at(const std::uint8_t* p) {
    return V12Row{p + 2, read_u16le(p)};
}

// The row `count` rows after the one at p, stepping by the length fields.
inline const std::uint8_t* skip_v12_rows(const std::uint8_t* p, std::int64_t count) {
    for (; count > 0; --count) p = v12_row_at(p).next();
    return p;
}

// Where a walk over a row ended: the column reached (from the frame's left edge), and whether
// the bytes read so far followed the format exactly, ending on a run or a skip with nothing
// left over.
struct V12RowEnd {
    std::uint32_t column;
    bool well_formed;
};

// The `stop` of a walk that reads the whole row.
inline constexpr std::uint32_t kV12WholeRow = 0xFFFFFFFFu;

// How far a walk trusts the row: rows of a loaded image were checked whole at load, so drawing
// reads them as they are; every other reader has each run cut to the row's bytes.
enum class V12RowTrust { checked_at_load, unchecked };

// Calls run(column, indices, count) for each opaque run of the row, left to right. In an
// unchecked row a run that would read past the row's bytes is cut to them and ends the walk as
// malformed. The walk stops as soon as the column reaches `stop`: drawing passes the right edge
// of what it can show, and readers that need the whole row pass kV12WholeRow. Columns only grow
// (a row of at most 65535 bytes adds less than 2^31), so a check of the final column bounds
// every span of the row.
template <V12RowTrust trust = V12RowTrust::unchecked, class Run>
inline V12RowEnd walk_v12_row(V12Row row, std::uint32_t stop, Run&& run) {
    if (row.length == 0) return {0, true};
    if (row.length < 2) return {0, false};
    const std::uint8_t* p = row.bytes;
    const std::uint8_t* const end = p + row.length;
    std::uint32_t column = read_u16le(p);
    p += 2;
    while (column < stop && end - p >= 2) {
        std::uint32_t count = read_u16le(p);
        p += 2;
        bool cut = false;
        if constexpr (trust == V12RowTrust::unchecked) {
            if (count > end - p) {
                count = static_cast<std::uint32_t>(end - p);
                cut = true;
            }
        }
        run(column, p, count);
        column += count;
        p += count;
        if (cut) return {column, false};
        if (column >= stop || end - p < 2) break;
        column += read_u16le(p);
        p += 2;
    }
    return {column, p == end || column >= stop};
}
