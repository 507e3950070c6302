// One record of a batch run: a deal read from a PBN game or a deal line, with where it came from,
// the board it is played as, and the game's own lines when it came from PBN.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/par.h"
#include "records/recorded_play.h"
#include "model/cards.h"
#include "tenace/types.h"

// A tag of a PBN game with the lines that follow it up to the next tag (its section); the
// lines before a game's first tag form a block with an empty name.
struct PbnBlock {
    std::string name;
    std::string value;
    std::vector<std::string> lines;  // as read, the tag line first
    // Another tag follows on the same line: the block's one line is that line up to the next
    // tag, and no line end follows it.
    bool sharesLine = false;
    // Where the tag itself stands in the first line, from its '[' to past its ']'; what is
    // around it there (blanks, a comment) stays when the tag is written anew.
    size_t tagBegin = 0;
    size_t tagEnd = std::string::npos;
};

// A PBN game as read: its blocks in order, and the line numbers of its first line and of each
// block's first line.
struct PbnGame {
    std::vector<PbnBlock> blocks;
    std::vector<int64_t> blockLines;
    int64_t firstLine = 0;
    std::string fault;      // why the game cannot be read (a comment never closed, its size)
    int64_t faultLine = 0;  // where that fault starts
    // The first line that starts as a tag does but holds none, with its text.
    int64_t malformedLine = 0;
    std::string malformedText;
    // The blank line that ended the game, as read; none when the input ended it.
    std::optional<std::string> endLine;
    // The input ended inside the game's last line, before a line end.
    bool lastLineUnended = false;
    // The game's own [OptimumScore], else that of the file's latest game before it with one:
    // the form the file writes the par score in.
    std::string scoreForm;
};

// What a hand-record file says of a board besides its deal and play.
struct BoardDetails {
    std::string event;
    std::array<std::string, 4> players;  // by seat, empty where the file names none
    // The auction from the dealer, a call each: a bid such as "1H" or "3NT", "Pass", "X" or
    // "XX"; "!" follows a call that was alerted or annotated.
    std::vector<std::string> calls;
};

struct BatchRecord {
    std::string file;   // as named on the command line, "-" for standard input
    int64_t line = 0;   // the line of the deal: its [Deal] tag or its deal line
    int32_t board = 0;
    BoardConditions conditions;
    Deal deal;
    std::string error;  // why the record is no full, legal deal; empty when it is one
    bool fromPbn = false;
    PbnGame game;       // the game as read, for PBN input
    RecordedPlay play;  // the contract and play, for LIN input (PBN's are read on review)
    BoardDetails details;
    std::string lineEnd = "\n";  // the input's line end, for the PBN output
    bool byteOrderMark = false;  // the record is its input's first, and the input starts with one
    // Lines after a PBN file's last game that belong to no game (comments): no deal, no
    // failure; the PBN output passes them on.
    bool textOnly = false;
};

// A record's deal and vulnerability as the library holds them, and a library deal's cards as a
// record holds them.
tenace::Deal libraryDeal(const Deal& deal);
Deal recordDeal(const tenace::Deal& deal);
tenace::Vulnerability vulnerabilityOf(const BoardConditions& conditions);

