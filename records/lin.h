// LIN, the format of the largest online bridge site: a run of tag|value| pairs, one deal or
// many to a file, in lines of any length. md| gives the dealer (1 South, 2 West, 3 North,
// 4 East) and the hands South, West, North and East, the last of which may be left out;
// sv| the vulnerability, ah| the board, mb| the calls, pc| the cards played and mc| a claim of
// tricks for the declarer. Other tags are passed over.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/record.h"

// Whether a line reads as the start of LIN text: two letters, then |.
bool isLinText(std::string_view line);

// Splits LIN text into deals, one line at a time. A deal starts at md| or at the qx| (the
// board's name in a match) before it, and ends where the next deal starts; the tags before
// the first deal (the players, the match) belong to it.
class LinReader {
  public:
    void addLine(const std::string& line, int64_t lineNumber);
    // Ends the input: the deal still open is complete.
    void finish();
    // The next complete deal as a record, numbered `++ordinal` when it names no board.
    std::optional<BatchRecord> next(const std::string& file, int32_t& ordinal);

  private:
    struct Game {
        std::vector<std::pair<std::string, std::string>> tags;  // the tag in lower case
        std::vector<int64_t> tagLines;  // the line of each tag
        int64_t line = 0;  // of the md| tag
        bool hasHands = false;
        bool hasBoard = false;
        bool hasPlay = false;  // mb|, pc| or mc| after its md|
    };

    void addTag(std::string tag, std::string value, int64_t line);

    std::string pending_;  // text not yet split into pairs
    int64_t pendingLine_ = 0;
    Game current_;
    std::deque<Game> ready_;
};
