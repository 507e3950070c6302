#include "batch/pbn.h"

#include <algorithm>
#include <cctype>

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

}  // namespace

// The line without its comments: {...} (open at the start when `inBrace`, and left open at
// the end by setting it) and ; to the end of the line. Quoted strings are kept whole, so braces
// and semicolons inside tag values stay.
std::string withoutComments(const std::string& line, bool& inBrace) {
    std::string text;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (inBrace) {
            inBrace = c != '}';
        } else if (inString) {
            text += c;
            if (c == '\\' && i + 1 < line.size())
                text += line[++i];
            else if (c == '"')
                inString = false;
        } else if (c == '{') {
            inBrace = true;
        } else if (c == ';') {
            break;
        } else {
            inString = c == '"';
            text += c;
        }
    }
    return text;
}

std::optional<PbnTag> parseTag(std::string_view text) {
    size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    skipBlanks();
    if (i == text.size() || text[i] != '[') return std::nullopt;
    ++i;
    skipBlanks();
    PbnTag tag;
    while (i < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
        tag.name += text[i++];
    if (tag.name.empty()) return std::nullopt;
    skipBlanks();
    if (i == text.size() || text[i] != '"') return std::nullopt;
    for (++i;; ++i) {
        if (i == text.size()) return std::nullopt;
        if (text[i] == '"') break;
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
            ++i;
        tag.value += text[i];
    }
    ++i;
    skipBlanks();
    if (i == text.size() || text[i] != ']') return std::nullopt;
    return tag;
}

std::string tagLine(const std::string& name, const std::string& value) {
    return "[" + name + " \"" + value + "\"]";
}

void PbnGameReader::keepLine(const std::string& line, int64_t lineNumber) {
    if (current_.blocks.empty()) {
        current_.firstLine = lineNumber;
        current_.blocks.push_back({});
        current_.blockLines.push_back(lineNumber);
    }
    current_.blocks.back().lines.push_back(line);
}

std::optional<PbnGame> PbnGameReader::addLine(const std::string& line, int64_t lineNumber) {
    if (!inBraceComment_ && isBlank(line)) {
        if (hasTag_) return finish();
        // Blank lines between the comments before a game stay with them.
        if (!current_.blocks.empty()) keepLine(line, lineNumber);
        return std::nullopt;
    }
    if (!inBraceComment_ && line[0] == '%') {
        keepLine(line, lineNumber);
        return std::nullopt;
    }
    // A line that starts inside a comment holds no tag.
    const bool startsInComment = inBraceComment_;
    const std::string text = withoutComments(line, inBraceComment_);
    const std::optional<PbnTag> tag = startsInComment ? std::nullopt : parseTag(text);
    if (!tag) {
        keepLine(line, lineNumber);
        return std::nullopt;
    }
    if (current_.blocks.empty()) current_.firstLine = lineNumber;
    current_.blocks.push_back({tag->name, tag->value, {line}});
    current_.blockLines.push_back(lineNumber);
    hasTag_ = true;
    return std::nullopt;
}

std::optional<PbnGame> PbnGameReader::finish() {
    std::optional<PbnGame> game;
    current_.endsInComment = inBraceComment_;
    if (hasTag_) game = std::move(current_);
    current_ = PbnGame{};
    hasTag_ = false;
    inBraceComment_ = false;
    return game;
}

const PbnBlock* findTag(const PbnGame& game, std::string_view name) {
    for (const PbnBlock& block : game.blocks)
        if (!block.name.empty() && block.name == name) return &block;
    return nullptr;
}

std::string dealerName(Seat dealer) { return std::string(1, seatChar(dealer)); }

std::string vulnerabilityName(const BoardConditions& conditions) {
    constexpr const char* kNames[2][2] = {{"None", "EW"}, {"NS", "All"}};
    return kNames[conditions.vulnerable[0]][conditions.vulnerable[1]];
}

Seat readDealer(std::string_view value) {
    return value.size() == 1 ? letterPosition(value[0], kSeatLetters) : -1;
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
