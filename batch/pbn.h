// PBN syntax: games read line by line into tags and the lines that follow them, comments
// skipped where the tags are looked for but kept with the game's lines; tags written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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

// The most a game may hold, its line ends counted; a larger one is a fault.
inline constexpr size_t kMaxGameBytes = size_t{1} << 20;

// Splits a PBN text into games, one line at a time. A game ends at a blank line outside a
// comment, or at the end of the input, and counts only once it holds a tag or a fault (lines
// before a game stay with it; those after the last game are a game without tags). Every
// tag of a line is read. Lines starting with % and comments ({...}, which may span lines, and
// ; to the end of the line) are kept in the game's lines but are never taken for tags, nor is
// a line that starts inside a comment. A tag value "#" is read as the previous game's value of
// that tag (the lines keep the "#"). A { comment still open at the end of the input is a fault
// at the comment's first line; a game of more than kMaxGameBytes is a fault at its first line,
// and its lines are not kept.
class PbnGameReader {
  public:
    // Takes the next line (without its line end); returns the game this line ended, if any.
    std::optional<PbnGame> addLine(const std::string& line, int64_t lineNumber);
    // The game still open at the end of the input, if it holds any line.
    std::optional<PbnGame> finish();

  private:
    void keepLine(const std::string& line, int64_t lineNumber);
    // Counts the line into the game's size; false once the game is too large to keep.
    bool countBytes(const std::string& line, int64_t lineNumber);

    PbnGame current_;
    bool inBraceComment_ = false;
    int64_t commentLine_ = 0;  // where the open { comment starts
    bool hasTag_ = false;
    bool oversized_ = false;
    size_t gameBytes_ = 0;
    std::map<std::string, std::string, std::less<>> previousValues_;
};

// The first block of the game with this tag name, or null.
const PbnBlock* findTag(const PbnGame& game, std::string_view name);

// The PBN dealer value "N", "E", "S" or "W".
std::string dealerName(Seat dealer);
// Reads a Dealer value (a seat letter, either case); -1 when it names no seat.
Seat readDealer(std::string_view value);
// Reads a Vulnerable value ("None", "Love", "-", "NS", "EW", "All", "Both", any case) into
// `conditions`; false when it is none of these.
bool readVulnerability(std::string_view value, BoardConditions& conditions);
