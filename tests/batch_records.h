// Records read from a text by tenace-batch's reader, for the tests of what it reads.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "batch/reader.h"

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

}  // namespace batch_records
