// Records from one input: PBN games, or deal lines (a PBN deal string or the hands of North,
// East, South and West, either followed by a board number, the rest of the line ignored).
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "records/lin.h"
#include "records/lines.h"
#include "records/pbn.h"
#include "records/record.h"

// The record of a deal line; a record without a board number is board `ordinal`.
BatchRecord dealLineRecord(const std::string& line, const std::string& file, int64_t lineNumber,
                           int32_t ordinal);
// The record of a PBN game: the deal of its [Deal] tag, the board of its [Board] tag (else
// `ordinal`), the dealer and vulnerability of its tags, else of the board number's cycle.
BatchRecord pbnRecord(PbnGame game, const std::string& file, int32_t ordinal);

// Reads records one at a time. The input is PBN when its first line that is neither blank nor
// a # comment starts with [, %, { or ;, LIN when the file's name ends in .lin or that line
// starts as LIN does, and deal lines otherwise; there, blank lines and lines starting with #
// or % are skipped. Lines are read as LineReader reads them; a line past its bound or a read
// error is one failed record, and ends the input. Records are numbered from 1 in the order
// read, and carry the input's line end.
class RecordReader {
  public:
    RecordReader(std::istream& in, std::string file);
    // The next record, or empty at the end of the input.
    std::optional<BatchRecord> next();

  private:
    enum class Kind { unknown, dealLines, pbn, lin };

    std::optional<BatchRecord> nextRecord();

    LineReader lines_;
    std::string file_;
    Kind kind_ = Kind::unknown;
    int64_t lineNumber_ = 0;
    int32_t ordinal_ = 0;
    bool startWritten_ = false;  // a record has been given: the byte-order mark goes with it
    PbnGameReader games_;
    LinReader lins_;
};
