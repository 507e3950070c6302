// PBN syntax: games read line by line into tags and the lines that follow them, comments
// skipped where the tags are looked for but kept with the game's lines; tags written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/record.h"

// The tag `[Name "Value"]` at the start of `text` (blanks before it allowed): inside the value
// \" stands for " and \\ for \, and a backslash before any other character stays as it is.
// Empty when the text does not start with a well-formed tag.
struct PbnTag {
    std::string name;
    std::string value;
};
std::optional<PbnTag> parseTag(std::string_view text);

// The line without its comments: {...} (open at the start when `inBrace`, and left open at
// the end by setting it) and ; to the end of the line. Quoted strings are kept whole.
std::string withoutComments(const std::string& line, bool& inBrace);

// The line `[Name "Value"]`; the value is written as it is.
std::string tagLine(const std::string& name, const std::string& value);

// Splits a PBN text into games, one line at a time. A game ends at a blank line outside a
// comment, or at the end of the input, and counts only once it holds a tag. Lines starting
// with % and comments ({...}, which may span lines, and ; to the end of the line) are kept in
// the game's lines but are never taken for tags, nor is a line that starts inside a comment.
class PbnGameReader {
  public:
    // Takes the next line (without its line end); returns the game this line ended, if any.
    std::optional<PbnGame> addLine(const std::string& line, int64_t lineNumber);
    // The game still open at the end of the input, if it holds a tag.
    std::optional<PbnGame> finish();

  private:
    void keepLine(const std::string& line, int64_t lineNumber);

    PbnGame current_;
    bool inBraceComment_ = false;
    bool hasTag_ = false;
};

// The first block of the game with this tag name, or null.
const PbnBlock* findTag(const PbnGame& game, std::string_view name);

// The PBN dealer value "N", "E", "S" or "W".
std::string dealerName(Seat dealer);
// The PBN vulnerability values "None", "NS", "EW" and "All".
std::string vulnerabilityName(const BoardConditions& conditions);
// Reads a Dealer value (a seat letter, either case); -1 when it names no seat.
Seat readDealer(std::string_view value);
// Reads a Vulnerable value ("None", "Love", "-", "NS", "EW", "All", "Both", any case) into
// `conditions`; false when it is none of these.
bool readVulnerability(std::string_view value, BoardConditions& conditions);
