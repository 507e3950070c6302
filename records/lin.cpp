/*
 * Reads LIN text, a stream of name|value| tags, into one record per deal. Lines are appended to a
 * buffer from which complete tags are cut; tags gather in a current game, which moves to a queue
 * when a tag opens the next deal or when the input is finished. Taking a record then interprets
 * the queued tags: board, dealer, hands, vulnerability, names, auction and play. Lines must be
 * added in order, and finish called after the last one, or the final deal stays out of the queue.
 * Trouble in the text is stored in the record as an error with the rest of what was read.
 */
#include "records/lin.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "records/reader.h"
#include "model/excerpt.h"
#include "model/notation.h"

namespace {

// Newlines count as blanks because addLine joins lines with them, so they can turn up inside a
// name or value.
constexpr const char* kBlanks = " \t\r\n\f\v";

std::string trimmed(std::string_view text) {
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    return std::string(text.substr(start, text.find_last_not_of(kBlanks) + 1 - start));
}

std::string lowerCased(std::string text) {
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // cast to unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

using Tags = std::vector<std::pair<std::string, std::string>>;

// The pointer leads into `tags` and lasts as long as they do; null means the tag is absent, while
// an empty value gives a pointer to an empty string.
const std::string* firstValue(const Tags& tags, std::string_view tag) {
    for (const auto& [name, value] : tags)
        if (name == tag) return &value;
    return nullptr;
}

// The hand texts of md|'s hands (South, West, North, then East, which may be left out);
// returns why they are none. Each hand is a run of suit letters, each followed by its ranks.
std::string readHands(std::string_view text, HandTexts& hands) {
    // Seats count from North as 0, so South, West, North, East are 2, 3, 0, 1.
    constexpr Seat kSeatOrder[] = {2, 3, 0, 1};
    std::vector<std::string> given;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        // At the last hand `comma` is npos, and substr cuts the oversized length down to the end
        // of the text.
        given.push_back(trimmed(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    while (given.size() > 3 && given.back().empty()) given.pop_back();
    // A trailing comma was dropped above, so "a,b,c," counts as three hands; an empty hand among
    // the first three still counts.
    if (given.size() < 3 || given.size() > 4)
        return "md| gives " + std::to_string(given.size()) + " hands; it takes three or four";
    CardSet held = 0;
    for (size_t i = 0; i < given.size(); ++i) {
        std::array<std::string, 4> suits;  // by suit index: clubs .. spades
        int suit = -1;
        for (const char c : given[i]) {
            const int named = letterPosition(c, kStrainLetters);
            // Position 4 and up in kStrainLetters is no suit, so such a letter falls through to
            // the rank test.
            if (named >= 0 && named < 4) {
                // The suit holds until the next suit letter; a rank before the first one is
                // refused because `suit` is still -1.
                suit = named;
            } else if (suit >= 0 && letterPosition(c, kRankLetters) >= 0) {
                suits[suit] += c;
            } else {
                return std::string("md| holds '") + c + "' in " + "SWNE"[i] +
                       "'s hand, which is no suit letter or rank there";
            }
        }
        Seat seat = kSeatOrder[i];
        // Suits are joined from spades down, void ones staying empty: "SAK2HQJD987C76543" becomes
        // "AK2.QJ.987.76543".
        hands[seat] = suits[3] + "." + suits[2] + "." + suits[1] + "." + suits[0];
        // Negative entries stand for no card and would give a meaningless bit, so they stay out of
        // the mask.
        for (const Card card : parseHand(hands[seat]))
            if (card >= 0) held |= cardBit(card);
    }
    if (given.size() == 3) hands[1] = missingHand(held);  // East holds the cards left
    return {};
}

// One call of mb|: a bid's level (1..7) and strain, or level 0 for pass, -1 for a double, -2
// for a redouble; nullopt when it is none. An alert (!) and what follows are passed over.
struct Call {
    int32_t level;
    Strain strain;
};
std::optional<Call> readCall(const std::string& value) {
    // Without a "!" find gives npos and the whole value is taken; "1C!" is read as "1c".
    const std::string call = lowerCased(trimmed(value.substr(0, value.find('!'))));
    if (call == "p") return Call{0, 0};
    if (call == "d" || call == "x") return Call{-1, 0};
    if (call == "r" || call == "xx") return Call{-2, 0};
    // The length test comes first so that an empty value is not indexed and a bare "1" has no
    // strain to look up.
    if (call.size() < 2 || call[0] < '1' || call[0] > '7') return std::nullopt;
    const Strain strain = readStrainName(std::string_view(call).substr(1));
    if (strain < 0) return std::nullopt;
    return Call{call[0] - '0', strain};
}

// A call as the board's details write it: "1H", "3NT", "Pass", "X" or "XX".
std::string callText(const Call& call) {
    if (call.level == 0) return "Pass";
    if (call.level < 0) return call.level == -1 ? "X" : "XX";
    return std::to_string(call.level) + (call.strain == kNoTrumps ? "NT" : std::string(1, strainChar(call.strain)));
}

// The calls from `dealer` on and their contract (readAuctionContract's), each call marked "!"
// when alerted (mb|1C!|) or explained (an| after it).
void readAuction(const Tags& tags, const std::vector<int64_t>& lines, Seat dealer,
                 RecordedPlay& play, std::vector<std::string>& calls) {
    for (size_t i = 0; i < tags.size(); ++i) {
        const auto& [name, value] = tags[i];
        // The explanation belongs to the latest call. One already alerted keeps its single mark,
        // and an an| before the first call is ignored.
        if (name == "an" && !calls.empty() && calls.back().back() != '!') calls.back() += '!';
        if (name != "mb") continue;
        const std::optional<Call> call = readCall(value);
        if (!call) {
            // Reading stops at the first bad call: the earlier ones stay in `calls`, but no
            // contract is worked out from them.
            play.error = "mb|" + value + "| is no call";
            play.errorLine = lines[i];
            return;
        }
        calls.push_back(callText(*call) + (value.find('!') != std::string::npos ? "!" : ""));
    }
    readAuctionContract(calls, dealer, play);
}

// The players of pn| (South, West, North, East) and the event of vg| (its first field).
void readNames(const Tags& tags, BoardDetails& details) {
    if (const std::string* names = firstValue(tags, "pn")) {
        constexpr Seat kSeatOrder[] = {2, 3, 0, 1};
        size_t start = 0;
        // Stops after four names, so further ones are ignored; with fewer, the remaining seats
        // keep what they had.
        for (const Seat seat : kSeatOrder) {
            const size_t comma = names->find(',', start);
            details.players[seat] = trimmed(std::string_view(*names).substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    if (const std::string* event = firstValue(tags, "vg")) details.event = trimmed(event->substr(0, event->find(',')));
}

// The cards of pc| and the claim of mc|, each with its line.
void readPlay(const Tags& tags, const std::vector<int64_t>& lines, RecordedPlay& play) {
    for (size_t i = 0; i < tags.size(); ++i) {
        const auto& [name, value] = tags[i];
        if (name == "mc") {
            if (const auto tricks = readBoardWord(trimmed(value))) {
                play.claim = *tricks;
                play.claimLine = lines[i];
            } else {
                play.error = "mc|" + value + "| is no number of tricks";
                play.errorLine = lines[i];
            }
            // A claim ends the play, so cards after it are not read, whether or not its number was
            // good.
            return;
        }
        if (name != "pc") continue;
        const Card card = readPlayedCard(trimmed(value));
        if (card < 0) {
            // Four cards make a trick: with 9 cards already read, the bad one is in trick 9 / 4 +
            // 1 = 3.
            play.error = "trick " + std::to_string(play.cards.size() / 4 + 1) + ": \"" + value +
                         "\" is no card";
            play.errorLine = lines[i];
            return;
        }
        play.cards.push_back(card);
        play.cardLines.push_back(lines[i]);
    }
}

// The board number of ah|Board 12| or of qx|o12| (its digits), if any. A number there that is
// no board number (negative, 0, past the integer range) is refused, saying so in `error`.
std::optional<int32_t> boardOf(const Tags& tags, std::string& error) {
    // ah| is tried before qx|; a value without digits passes the turn to the next tag.
    for (const char* tag : {"ah", "qx"})
        if (const std::string* value = firstValue(tags, tag)) {
            const size_t digits = value->find_first_of("0123456789");
            if (digits == std::string::npos) continue;
            const std::string number = value->substr(digits, value->find_first_not_of("0123456789", digits) - digits);
            const std::optional<int32_t> board = readBoardWord(number);
            // The digit run is checked by itself, so an out-of-range number is reported even with
            // other text after it. The minus sign lies just before the run and has to be looked
            // for separately.
            if (!board || *board == 0 || (digits > 0 && (*value)[digits - 1] == '-')) {
                error = std::string(tag) + '|' + excerpt(*value) + "| holds no board number from 1 to " +
                        std::to_string(INT32_MAX);
                return std::nullopt;
            }
            // Now everything from the first digit on must read as a number; if it does not, the
            // next tag is tried and no error is set.
            if (const auto whole = readBoardWord(trimmed(value->substr(digits)))) return whole;
        }
    return std::nullopt;
}

// The first flag is set by "n" and the second by "e". Other text, an empty value included, returns
// false and leaves `conditions` as it was.
bool readLinVulnerability(const std::string& value, BoardConditions& conditions) {
    const std::string text = lowerCased(trimmed(value));
    if (text == "o" || text == "0" || text == "-") conditions.vulnerable = {false, false};
    else if (text == "n") conditions.vulnerable = {true, false};
    else if (text == "e") conditions.vulnerable = {false, true};
    else if (text == "b") conditions.vulnerable = {true, true};
    else return false;
    return true;
}

}  // namespace

// Tests for a two-letter tag name at the very start of the line, as in "md|"; leading blanks make
// it fail.
bool isLinText(std::string_view line) {
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    return line.size() >= 3 && isLetter(line[0]) && isLetter(line[1]) && line[2] == '|';
}

// A tag may run over several lines, so text without its closing bar waits in pending_ for later
// calls. pendingLine_ is the line on which pending_ begins.
void LinReader::addLine(const std::string& line, int64_t lineNumber) {
    if (pending_.empty()) pendingLine_ = lineNumber;
    pending_ += line;
    pending_ += '\n';
    size_t done = 0;
    int64_t lineOfDone = pendingLine_;
    // Moves `done` forward and counts the newlines passed, keeping lineOfDone the line number of
    // the character at `done`.
    const auto advance = [&](size_t to) {
        lineOfDone += std::count(pending_.begin() + done, pending_.begin() + to, '\n');
        done = to;
    };
    for (;;) {
        const size_t start = pending_.find_first_not_of(kBlanks, done);
        if (start == std::string::npos) break;
        const size_t bar = pending_.find('|', start);
        if (bar == std::string::npos) break;
        const size_t end = pending_.find('|', bar + 1);
        if (end == std::string::npos) break;
        // Done before addTag so that newlines ahead of the name are counted and the tag gets the
        // line its name starts on.
        advance(start);
        addTag(lowerCased(trimmed(std::string_view(pending_).substr(start, bar - start))),
               pending_.substr(bar + 1, end - bar - 1), lineOfDone);
        advance(end + 1);
    }
    // Leftover blanks are dropped so that pending_ empties and the next call takes its line number
    // afresh; an unfinished tag is kept.
    advance(pending_.find_first_not_of(kBlanks, done) == std::string::npos ? pending_.size() : done);
    pending_.erase(0, done);
    pendingLine_ = lineOfDone;
}

// Tags seen before md| stay in current_ and so belong to the deal whose hands come next.
void LinReader::addTag(std::string tag, std::string value, int64_t line) {
    // An ah| after the deal's own board, or after its calls or cards, names the next deal's
    // board: files put ah| before md| in some deals and after it in others.
    const bool startsDeal =
        tag == "md" || tag == "qx" || (tag == "ah" && (current_.hasBoard || current_.hasPlay));
    if (startsDeal && current_.hasHands) {
        ready_.push_back(std::move(current_));
        // Moving leaves the flags as they were, so a fresh Game is needed or the next tag would
        // seem to follow this deal's hands.
        current_ = Game{};
    }
    if (tag == "md" && !current_.hasHands) {
        current_.hasHands = true;
        current_.line = line;
    }
    // Set after the test above, so the first ah| following md| joins its own deal and a second one
    // opens the next.
    current_.hasBoard = current_.hasBoard || tag == "ah";
    current_.hasPlay = current_.hasPlay ||
                       (current_.hasHands && (tag == "mb" || tag == "pc" || tag == "mc"));
    // The moves come last because the tests above still read `tag`. Both lists grow together:
    // readAuction and readPlay use one index for a tag and its line.
    current_.tags.emplace_back(std::move(tag), std::move(value));
    current_.tagLines.push_back(line);
}

// No later tag closes the last deal, so it is queued here. Tags without hands and a tag still
// lacking its closing bar are discarded, leaving the reader ready for new input.
void LinReader::finish() {
    if (current_.hasHands) ready_.push_back(std::move(current_));
    current_ = Game{};
    pending_.clear();
}

std::optional<BatchRecord> LinReader::next(const std::string& file, int32_t& ordinal) {
    if (ready_.empty()) return std::nullopt;
    const Game game = std::move(ready_.front());
    ready_.pop_front();
    BatchRecord record;
    record.file = file;
    record.line = game.line;
    std::string boardError;
    // Without a usable number the board is the deal's place in the count, `ordinal` + 1; `ordinal`
    // goes up for every record, numbered or not.
    record.board = boardOf(game.tags, boardError).value_or(ordinal + 1);
    ++ordinal;
    // Dealer and vulnerability first follow from the board number; the md| digit and sv| below
    // override them, so this must come before both.
    record.conditions = boardConditions(record.board);

    // Not null: a game is queued only once hasHands is set, which happens as its md| is added.
    std::string hands = trimmed(*firstValue(game.tags, "md"));
    if (!hands.empty() && hands[0] >= '1' && hands[0] <= '4') {
        // The digit counts from South, seats from North: 1 gives (1 + 1) & 3 = 2, South, and 3
        // gives 4 & 3 = 0, North.
        record.conditions.dealer = (hands[0] - '0' + 1) & 3;
        hands.erase(0, 1);
    }
    HandTexts texts;
    record.error = readHands(hands, texts);
    // Each later check runs only while no error is set, so the record keeps the first one found:
    // hands, deal, board number, then vulnerability.
    if (record.error.empty()) record.error = enterHands(texts, record.deal);
    if (record.error.empty()) record.error = boardError;
    if (const std::string* vulnerable = firstValue(game.tags, "sv"); vulnerable && record.error.empty())
        if (!readLinVulnerability(*vulnerable, record.conditions))
            record.error = "sv|" + *vulnerable + "| is none of o, n, e and b";
    readNames(game.tags, record.details);
    // Needs the final dealer, since the calls are counted from that seat. Auction and play errors
    // go to record.play, apart from record.error, and are looked for even when the hands are bad.
    readAuction(game.tags, game.tagLines, record.conditions.dealer, record.play, record.details.calls);
    if (record.play.error.empty()) readPlay(game.tags, game.tagLines, record.play);
    // Cards need a contract to be played in; a deal with neither contract nor cards, such as one
    // passed out, is accepted.
    if (record.play.error.empty() && !record.play.hasContract && !record.play.cards.empty())
        record.play.error = "the deal is played but its auction (mb|) names no contract";
    return record;
}
