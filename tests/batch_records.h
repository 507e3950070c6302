// Records read from a text by tenace-batch's reader, for the tests of what it reads.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "analysis/par.h"
#include "records/reader.h"
#include "tenace/solve.h"

namespace batch_records {

// The README's sample deal as a deal string.
inline constexpr const char* kSampleDeal =
    "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982";

// Every record of `text`, read as the file `file`.
inline std::vector<BatchRecord> readAll(const std::string& text,
                                        const std::string& file = "in.pbn") {
    std::istringstream in(text);
    RecordReader reader(in, file);
    std::vector<BatchRecord> records;
    while (auto record = reader.next()) records.push_back(std::move(*record));
    return records;
}

// The library's table of the tricks by seat * 5 + strain, and its par under the conditions.
inline tenace::Table libraryTable(const DdTable& tricks) {
    tenace::Table table;
    for (size_t cell = 0; cell < tricks.size(); ++cell) table.cells[cell] = static_cast<int8_t>(tricks[cell]);
    return table;
}
inline tenace::Par libraryPar(const DdTable& tricks, const BoardConditions& conditions) {
    return tenace::par(libraryTable(tricks), static_cast<tenace::Seat>(conditions.dealer),
                       vulnerabilityOf(conditions));
}

}  // namespace batch_records
