// The output formats: one record's text in each, written whole.
#pragma once

#include <optional>
#include <string>

#include "analysis/par.h"
#include "batch/record.h"
#include "batch/record_review.h"
#include "model/cards.h"

enum class OutputFormat { text, json, csv, pbn };

struct DealAnalysis {
    DdTable table{};
    ParResult par;
    std::optional<RecordReview> review;  // with --review
};

// Written once before the first record: the csv header line (of the review's rows with
// `review`); empty in the other formats.
std::string formatHeader(OutputFormat format, bool review = false);

// One analysed record, each line with its line end:
// - text: "Board N", then the par analysis's five lines;
// - json: one object on one line;
// - csv: one row;
// - pbn: the game as read (for a deal line, its Board, Dealer, Vulnerable and Deal tags) with
//   the result tags replaced where present and added after its lines otherwise, then a blank
//   line.
// A review adds the object "review" in json, its lines after the text, and in csv takes the
// table's place with one row a card.
std::string formatRecord(OutputFormat format, const BatchRecord& record,
                         const DealAnalysis& analysis);

// What stands in the output for a record that is no deal: in json an error object with the
// file, line and reason; nothing in the other formats.
std::string formatFailure(OutputFormat format, const BatchRecord& record);
