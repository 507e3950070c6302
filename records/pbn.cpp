#include "records/pbn.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>
#include <vector>

#include "model/notation.h"

namespace {

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

// The line without its comments: {...} (open at the start when `inBrace`, and left open at
// the end by setting it) and ; to the end of the line, with each kept character's place in the
// line. Quoted strings are kept whole, so braces and semicolons inside tag values stay.
std::string stripComments(const std::string& line, bool& inBrace, std::vector<size_t>& places) {
    std::string text;
    places.clear();
    const auto keep = [&](size_t i) {
        text += line[i];
        places.push_back(i);
    };
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inBrace) {
            inBrace = c != '}';
        } else if (inString) {
            keep(i);
            if (c == '\\' && i + 1 < line.size())
                keep(++i);
            else if (c == '"')
                inString = false;
        } else if (c == '{') {
            inBrace = true;
        } else if (c == ';') {
            // To the end of the line: a text of lines joined goes on after it.
            const size_t next = line.find('\n', i);
            if (next == std::string::npos) break;
            i = next - 1;
        } else {
            inString = c == '"';
            keep(i);
        }
    }
    return text;
}

// The tag at `i` of `text` (blanks before it allowed); `i` then points past its ']' and
// `start` at its '['. When there is none, `cut` tells whether the text ends inside a tag begun.
std::optional<PbnTag> parseTagAt(std::string_view text, size_t& i, size_t& start, bool& cut) {
    cut = false;
    const auto ended = [&] {
        cut = true;
        return std::nullopt;
    };
    const auto skipBlanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    skipBlanks();
    if (i == text.size() || text[i] != '[') return std::nullopt;
    start = i++;
    skipBlanks();
    PbnTag tag;
    while (i < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        tag.name += text[i++];
    skipBlanks();
    if (i == text.size()) return ended();
    if (tag.name.empty() || text[i] != '"') return std::nullopt;
    for (++i;; ++i) {
        if (i == text.size()) return ended();
        if (text[i] == '"') break;
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
            ++i;
        // A value that goes on over lines is read as one line.
        tag.value += text[i] == '\n' ? ' ' : text[i];
    }
    ++i;
    skipBlanks();
    if (i == text.size()) return ended();
    if (text[i] != ']') return std::nullopt;
    ++i;
    return tag;
}

}  // namespace

std::optional<PbnTag> parseTag(std::string_view text) {
    size_t i = 0;
    size_t start = 0;
    bool cut = false;
    return parseTagAt(text, i, start, cut);
}

std::string withoutComments(const std::string& line, bool& inBrace) {
    std::vector<size_t> places;
    return stripComments(line, inBrace, places);
}

std::string tagLine(const std::string& name, const std::string& value) {
    return "[" + name + " \"" + value + "\"]";
}

void PbnGameReader::keepLine(const std::string& line, int64_t lineNumber) {
    if (current_.firstLine == 0 && !isBlank(line)) current_.firstLine = lineNumber;
    if (oversized_) return;
    if (current_.blocks.empty()) {
        current_.blocks.push_back({});
        current_.blockLines.push_back(lineNumber);
    }
    current_.blocks.back().lines.push_back(line);
}

bool PbnGameReader::countBytes(const std::string& line, int64_t lineNumber) {
    if (oversized_) return false;
    gameBytes_ += line.size() + 1;
    if (gameBytes_ <= kMaxGameBytes) return true;
    // The game's lines go, so that memory stays bounded; its end is still looked for.
    oversized_ = true;
    if (current_.firstLine == 0) current_.firstLine = lineNumber;
    current_.fault = "the game is longer than 1 MiB (" + std::to_string(kMaxGameBytes) +
                     " bytes) and is not read";
    if (inBraceComment_)
        current_.fault += ": a { comment from line " + std::to_string(commentLine_) +
                          " is still open there";
    current_.faultLine = current_.firstLine;
    current_.blocks.clear();
    current_.blockLines.clear();
    held_.clear();
    return false;
}

std::optional<PbnGame> PbnGameReader::addLine(const std::string& line, int64_t lineNumber) {
    if (!inBraceComment_ && isBlank(line)) {
        releaseHeld();
        if (hasTag_ || oversized_) {
            current_.endLine = line;
            return finish();
        }
        // Blank lines before a game (more than one between games, or among the comments
        // before it) stay with it.
        if (countBytes(line, lineNumber)) keepLine(line, lineNumber);
        return std::nullopt;
    }
    const bool stored = countBytes(line, lineNumber);
    if (!inBraceComment_ && line[0] == '%') {
        releaseHeld();
        keepLine(line, lineNumber);
        return std::nullopt;
    }
    if (!stored) {
        // The game is a fault already and its lines are not kept; its comments are still
        // followed, so that its end is found.
        std::vector<size_t> places;
        stripComments(line, inBraceComment_, places);
        return std::nullopt;
    }
    if (held_.empty()) {
        readTags({line}, lineNumber, true, true);
        return std::nullopt;
    }
    // A tag left open at the end of the lines held may end on this one.
    std::vector<std::string> lines = held_;
    lines.push_back(line);
    const int64_t first = heldLine_;
    held_.clear();
    if (readTags(lines, first, lines.size() < kMaxTagLines, false)) return std::nullopt;
    held_ = std::move(lines);
    held_.pop_back();
    releaseHeld();
    readTags({line}, lineNumber, true, true);
    return std::nullopt;
}

void PbnGameReader::releaseHeld() {
    for (size_t k = 0; k < held_.size(); ++k)
        readTags({held_[k]}, heldLine_ + static_cast<int64_t>(k), false, true);
    held_.clear();
}

bool PbnGameReader::readTags(const std::vector<std::string>& lines, int64_t firstLine,
                             bool mayHold, bool alone) {
    std::string joined = lines.front();
    for (size_t k = 1; k < lines.size(); ++k) joined += "\n" + lines[k];
    // A line that starts inside a comment holds no tag.
    const bool startsInComment = inBraceComment_;
    bool inBrace = inBraceComment_;
    std::vector<size_t> places;
    const std::string text = stripComments(joined, inBrace, places);
    // Every tag: where its block starts (the first at the text's start, the others at their
    // '['), and where the tag itself starts and ends.
    struct FoundTag {
        size_t blockStart, begin, end;
        PbnTag tag;
    };
    std::vector<FoundTag> tags;
    bool cut = false;
    for (size_t i = 0, start = 0; !startsInComment;) {
        std::optional<PbnTag> tag = parseTagAt(text, i, start, cut);
        if (!tag) break;
        tags.push_back({tags.empty() ? 0 : places[start], places[start], places[i - 1] + 1,
                        std::move(*tag)});
    }
    if (cut && mayHold) {
        // The text ends inside a tag: the lines wait for the rest of it.
        held_ = lines;
        heldLine_ = firstLine;
        return true;
    }
    // Lines joined count only when a tag of theirs reaches the last of them.
    if (!alone && (cut || tags.empty() || tags.back().end <= joined.size() - lines.back().size()))
        return false;
    inBraceComment_ = inBrace;
    if (inBraceComment_ && !startsInComment) commentLine_ = firstLine;
    if (tags.empty()) {
        // A line that starts as a tag does but holds none is told of when the game has no deal.
        const size_t begin = text.find_first_not_of(" \t");
        if (!startsInComment && begin != std::string::npos && text[begin] == '[' &&
            current_.malformedLine == 0) {
            current_.malformedLine = firstLine;
            current_.malformedText = joined;
            hasTag_ = true;
        }
        for (size_t k = 0; k < lines.size(); ++k)
            keepLine(lines[k], firstLine + static_cast<int64_t>(k));
        return true;
    }
    hasTag_ = true;
    if (current_.firstLine == 0) current_.firstLine = firstLine;
    for (size_t k = 0; k < tags.size(); ++k) {
        const size_t blockStart = tags[k].blockStart;
        const size_t end = k + 1 < tags.size() ? tags[k + 1].blockStart : joined.size();
        PbnBlock block{std::move(tags[k].tag.name), std::move(tags[k].tag.value), {},
                       k + 1 < tags.size(), tags[k].begin - blockStart, tags[k].end - blockStart};
        const std::string_view part = std::string_view(joined).substr(blockStart, end - blockStart);
        for (size_t from = 0;;) {
            const size_t lineEnd = part.find('\n', from);
            block.lines.emplace_back(part.substr(from, lineEnd - from));
            if (lineEnd == std::string_view::npos) break;
            from = lineEnd + 1;
        }
        // A tag that goes on over lines is written anew whole.
        if (block.tagEnd > block.lines.front().size()) block.tagEnd = std::string::npos;
        current_.blocks.push_back(std::move(block));
        current_.blockLines.push_back(
            firstLine + std::count(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(blockStart), '\n'));
    }
    return true;
}

std::optional<PbnGame> PbnGameReader::finish() {
    releaseHeld();
    std::optional<PbnGame> game;
    if (inBraceComment_ && current_.fault.empty()) {
        current_.fault = "a { comment starts here and is never closed";
        current_.faultLine = commentLine_;
    }
    if (hasTag_ || !current_.fault.empty() || !current_.blocks.empty()) {
        // A value "#" stands for the previous game's value of the same tag.
        for (PbnBlock& block : current_.blocks) {
            if (block.name.empty()) continue;
            if (block.value == "#")
                if (const auto found = previousValues_.find(block.name);
                    found != previousValues_.end())
                    block.value = found->second;
            previousValues_[block.name] = block.value;
        }
        // The game's own score shows the file's form, else the latest before it.
        if (const auto score = previousValues_.find("OptimumScore"); score != previousValues_.end())
            current_.scoreForm = score->second;
        game = std::move(current_);
    }
    current_ = PbnGame{};
    hasTag_ = false;
    inBraceComment_ = false;
    oversized_ = false;
    gameBytes_ = 0;
    return game;
}

const PbnBlock* findTag(const PbnGame& game, std::string_view name) {
    for (const PbnBlock& block : game.blocks)
        if (!block.name.empty() && block.name == name) return &block;
    return nullptr;
}

int64_t blockLine(const PbnGame& game, const PbnBlock* block) {
    return game.blockLines[static_cast<size_t>(block - game.blocks.data())];
}

Seat readDealer(std::string_view value) {
    return value.size() == 1 ? letterPosition(value[0], kSeatLetters) : -1;
}

std::optional<int32_t> readBoardWord(std::string_view word) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    int32_t board = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), board);
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return board;
}

bool readVulnerability(std::string_view value, BoardConditions& conditions) {
    struct Name {
        const char* text;
        bool northSouth;
        bool eastWest;
    };
    constexpr Name kNames[] = {{"None", false, false}, {"Love", false, false},
                               {"-", false, false},    {"NS", true, false},
                               {"EW", false, true},    {"All", true, true},
                               {"Both", true, true}};
    for (const Name& name : kNames) {
        if (!equalsIgnoringCase(value, name.text)) continue;
        conditions.vulnerable = {name.northSouth, name.eastWest};
        return true;
    }
    return false;
}
