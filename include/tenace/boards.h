// The boards of hand-record files, read as tenace-batch reads them: PBN games, LIN deals (the
// format of the largest online bridge site) and deal lines, one board at a time.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tenace/export.h"
#include "tenace/score.h"
#include "tenace/types.h"

namespace tenace {

struct TENACE_API Board {
    std::string file;  // as the reader was given it
    int64_t line = 0;  // of its deal: the [Deal] tag, the md| tag or the deal line
    int board = 0;     // its number, else its place in the file from 1
    Seat dealer = Seat::North;  // the file's, else the board number's by the 16-board cycle
    Vulnerability vulnerable = Vulnerability::None;
    // The deal; none when the board cannot be read, and `error` says why ("bad deal: ...").
    std::optional<Deal> deal;
    std::string error;
    // The contract and its declarer; none without one or when passed out.
    std::optional<Contract> contract;
    Seat declarer = Seat::North;
    std::vector<Card> play;    // the cards played, in order from the opening lead
    std::optional<int> claim;  // the declarer's tricks in the whole deal, when the play ends in a claim
    std::string playError;     // why the play could not be read further; the cards before it stand
    // The auction from the dealer, a call each ("1H", "3NT", "Pass", "X", "XX"), "!" after an
    // alerted or annotated call.
    std::vector<std::string> auction;
    std::array<std::string, 4> players;  // by seat, empty where the file names none
    std::string event;
    // A PBN game's tags in the file's order, names and values as written; none for LIN and
    // deal lines.
    std::vector<std::pair<std::string, std::string>> tags;
    // The declarer's tricks as the file records them: PBN's [Result], LIN's claim.
    std::optional<int> result;
};

// Reads the boards of one input. The input is PBN when its first line that is neither blank
// nor a # comment starts with [, %, { or ;, LIN when `file` ends in .lin or that line starts as
// LIN does, and deal lines otherwise. A board that cannot be read comes with its error and the
// reading goes on; a line too long to read or a read error ends the input after a board that
// says so. The stream must outlive the reader.
class TENACE_API BoardReader {
  public:
    BoardReader(std::istream& in, std::string file);
    ~BoardReader();
    BoardReader(BoardReader&&) noexcept;
    BoardReader& operator=(BoardReader&&) noexcept;

    // The next board, or none at the end of the input.
    std::optional<Board> next();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tenace
