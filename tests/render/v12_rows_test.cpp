// Walking the coded rows of a V12 frame: runs at their columns and rows stepped by their length
// fields.
#include "render/v12_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One coded row built from 16-bit fields and index bytes: {skip, run, i, i, ..., skip, ...}.
struct Field {
    bool wide;  // a u16 field; otherwise one index byte
    std::uint16_t value;
};
Field w(std::uint16_t v) {
    return {true, v};
}
Field b(std::uint8_t v) {
    return {false, v};
}

Bytes coded_row(const std::vector<Field>& fields) {
    // The length is a little-endian u16 that counts only the bytes after it, so an empty field
    // list gives a 2-byte row of length 0.
    Bytes row(2, 0);  // the length field, filled in below
    for (const Field& f : fields) {
        row.push_back(static_cast<std::uint8_t>(f.value));
        if (f.wide) row.push_back(static_cast<std::uint8_t>(f.value >> 8));
    }
    const std::size_t length = row.size() - 2;
    row[0] = static_cast<std::uint8_t>(length);
    row[1] = static_cast<std::uint8_t>(length >> 8);
    return row;
}

// What a walk saw: "column:indices" per run, then the end.
std::string walk(const Bytes& row, std::uint32_t stop) {
    std::string seen;
    // Each run is handed over as its start column, a pointer to its index bytes and their count.
    // The walk returns the column it reached and whether the row's bytes were well formed.
    const V12RowEnd end =
        walk_v12_row(v12_row_at(row.data()), stop,
                     [&](std::uint32_t column, const std::uint8_t* index, std::uint32_t count) {
                         seen += std::to_string(column) + ":";
                         for (std::uint32_t k = 0; k < count; ++k) seen += std::to_string(index[k]);
                         seen += " ";
                     });
    return seen + "end " + std::to_string(end.column) + (end.well_formed ? "" : " malformed");
}

struct WalkCase {
    const char* what;
    Bytes row;
    std::uint32_t stop;
    const char* expected;
};

TEST(V12RowWalk, ReportsRunsAtTheirColumnsAndWhereTheRowEnds) {
    // A run that claims 3 indices with only 2 bytes left is reported with those 2 and ends at
    // column 3. With a stop, the walk ends at the first skip or run that reaches it: a skip of 5
    // from column 1 ends at 6, past a stop of 4, and a first skip of 3 at a stop of 3 reads no
    // run.
    const WalkCase cases[] = {
        {"empty row", coded_row({}), kV12WholeRow, "end 0"},
        {"skip only", coded_row({w(4)}), kV12WholeRow, "end 4"},
        {"final skip left out", coded_row({w(1), w(2), b(7), b(8)}), kV12WholeRow, "1:78 end 3"},
        {"two runs and a final skip",
         coded_row({w(0), w(1), b(5), w(2), w(3), b(1), b(2), b(3), w(1)}), kV12WholeRow,
         "0:5 3:123 end 7"},
        {"a run of nothing", coded_row({w(2), w(0), w(3)}), kV12WholeRow, "2: end 5"},
        {"one byte instead of a skip", coded_row({b(3)}), kV12WholeRow, "end 0 malformed"},
        {"half a run header", coded_row({w(0), b(1)}), kV12WholeRow, "end 0 malformed"},
        {"run longer than the row", coded_row({w(1), w(3), b(9), b(9)}), kV12WholeRow,
         "1:99 end 3 malformed"},
        {"half a skip after a run", coded_row({w(0), w(1), b(6), b(0)}), kV12WholeRow,
         "0:6 end 1 malformed"},
        {"stops once a run reaches the stop", coded_row({w(0), w(2), b(1), b(2), w(0), w(1), b(3)}),
         2, "0:12 end 2"},
        {"stops once a skip reaches the stop", coded_row({w(0), w(1), b(1), w(5), w(1), b(2)}), 4,
         "0:1 end 6"},
        {"a first skip at the stop reads no run", coded_row({w(3), w(1), b(4)}), 3, "end 3"},
    };
    for (const WalkCase& c : cases) {
        EXPECT_EQ(walk(c.row, c.stop), c.expected) << c.what;
    }
}

TEST(V12RowWalk, RowsAreSteppedByTheirLengthFields) {
    Bytes rows;
    for (const Bytes& r : {coded_row({w(0), w(1), b(1)}), coded_row({}), coded_row({w(2)}),
                           coded_row({w(0), w(3), b(1), b(2), b(3)})}) {
        rows.insert(rows.end(), r.begin(), r.end());
    }
    // The rows take 7, 2, 4 and 9 bytes, each its body plus the 2-byte length field, so they start
    // at 0, 7, 9 and 13.
    const std::size_t starts[] = {0, 7, 9, 13};
    for (std::int64_t n = 0; n < 4; ++n) {
        EXPECT_EQ(skip_v12_rows(rows.data(), n) - rows.data(),
                  static_cast<std::ptrdiff_t>(starts[n]))
            << "after " << n << " rows";
    }
    // next() of the last row, 9 bytes from 13, lands exactly on the end of the 22 bytes.
    EXPECT_EQ(v12_row_at(rows.data() + 13).next() - rows.data(),
              static_cast<std::ptrdiff_t>(rows.size()));
}

}  // namespace
