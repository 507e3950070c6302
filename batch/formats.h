// The output formats: one record's text in each, written whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/record.h"
#include "batch/record_review.h"
#include "model/cards.h"
#include "tenace/types.h"

enum class OutputFormat { text, json, csv, pbn };

// Which results are written: the table of tricks, the par, or both.
enum class ResultParts { all, table, par };

struct DealAnalysis {
    tenace::Table table;
    tenace::Par par;                     // of a deal of 13 cards a hand; none of an ending
    std::optional<RecordReview> review;  // with --review
};

// Whether the record's deal is an ending: fewer than 13 cards a hand.
inline bool isEnding(const Deal& deal) { return dealtTricks(deal) != 13; }

// The par of the record's table under its dealer and vulnerability; the table of an ending has
// none (InvalidInput).
tenace::Par recordPar(const BatchRecord& record, const tenace::Table& table);

// Written once before the first record: the csv header line (of the review's rows with
// `review`); empty in the other formats.
std::string formatHeader(OutputFormat format, ResultParts parts = ResultParts::all,
                         bool review = false);

// One analysed record, each line with its line end:
// - text: "Board N", then the par analysis's five lines;
// - json: one object on one line;
// - csv: one row;
// - pbn: the game as read (for a deal line, its Board, Dealer, Vulnerable and Deal tags) with
//   the result tags replaced where present (kept as read with `keepExisting`) and added after
//   its lines otherwise, then the blank line that ended it; every line ends as the input's
//   lines do, and the input's first record starts with its byte-order mark, if it had one.
// `parts` leaves out the table or the par (the board line and the record's identity stay).
// An ending has no par: its text rows give the tricks of each strain, its json adds
// "deal_tricks" and has a null "par", its csv par columns are empty and its pbn game gets no
// par tags.
// A review adds the object "review" in json, its lines after the text, and in csv takes the
// table's place with one row a card.
std::string formatRecord(OutputFormat format, const BatchRecord& record,
                         const DealAnalysis& analysis, ResultParts parts = ResultParts::all,
                         bool keepExisting = false);

// What must come between the record's text and any text after it: in pbn, the line ends that
// a game at the end of its input lacks (the blank line after it, and its last line's line
// end when the input had none); nothing otherwise.
std::string recordSeparator(OutputFormat format, const BatchRecord& record);

// What stands in the output for a record that is no deal: in json an error object with the
// file, line and reason; in pbn the game as read, unchanged; nothing in the other formats.
std::string formatFailure(OutputFormat format, const BatchRecord& record);

// A PBN game as read, byte for byte (its byte-order mark, lines, line ends and the blank line
// that ended it); empty for a record that is no PBN game or whose lines were not kept.
std::string gameAsRead(const BatchRecord& record);

// The table of a game's own [DoubleDummyTricks] (20 hexadecimal digits, each at most 13);
// empty when it has none that reads so.
std::optional<tenace::Table> existingTable(const BatchRecord& record);

// Every par contract, in auction order, side first as results programs write them ("NS 4S=",
// "EW 5DX-2"), a side's two declarers of one contract once. "Passed Out" when nobody can make
// a contract.
std::vector<std::string> parContracts(const tenace::Par& par);
// One par contract side first: "NS 4S=", "EW 3NX-1".
std::string sideFirstContract(const tenace::ParContract& contract);
// The contracts separated by "; ", as the [ParContract] tag holds them.
std::string joinedContracts(const std::vector<std::string>& contracts);
