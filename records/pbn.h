// PBN syntax: games read line by line into tags and the lines that follow them, comments
// skipped where the tags are looked for but kept with the game's lines; tags written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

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
// tag of a line is read, and a tag that goes on over lines (its value, or the parts of
// `[Name "Value"]`, split by line ends) is read as one line. A line that starts with [ but
// holds no such tag makes a game too, and is told of when that game has no [Deal]. Lines starting with % and comments ({...}, which may span lines, and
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
    // Reads the tags of `lines` (one line, or lines that a tag goes on over, the first at
    // `firstLine`) into the game, and keeps their text. With `mayHold`, lines that end inside a
    // tag are held for the next line instead. Lines read not `alone` (held lines with the next
    // one) are read only when a tag of theirs reaches their last line; false when they are not.
    bool readTags(const std::vector<std::string>& lines, int64_t firstLine, bool mayHold,
                  bool alone);
    // Reads the lines held each on its own, as lines of no tag or of the tags each holds.
    void releaseHeld();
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
    std::vector<std::string> held_;  // lines that end inside a tag, waiting for its end
    int64_t heldLine_ = 0;           // the first of them
};

// The most lines one tag is read over.
inline constexpr size_t kMaxTagLines = 8;

// The first block of the game with this tag name, or null.
const PbnBlock* findTag(const PbnGame& game, std::string_view name);
// The line where a block of the game starts.
int64_t blockLine(const PbnGame& game, const PbnBlock* block);

// Reads a Dealer value (a seat letter, either case); -1 when it names no seat.
Seat readDealer(std::string_view value);
// The board number a word gives (a [Board] or [Result] value, a board on a deal line): an
// optional sign, then decimal digits only, within int32.
std::optional<int32_t> readBoardWord(std::string_view word);

// Reads a Vulnerable value ("None", "Love", "-", "NS", "EW", "All", "Both", any case) into
// `conditions`; false when it is none of these.
bool readVulnerability(std::string_view value, BoardConditions& conditions);
