/*
 * Turns one input into BatchRecords, handed out one per call of RecordReader::next(). nextRecord()
 * pulls lines, settles the input's kind on the first line that tells, and from then on feeds each
 * line to the LIN reader, the PBN game reader or dealLineRecord(). The PBN and LIN readers keep
 * state between calls, since a game spans lines and one line may complete several deals. Input
 * that cannot be read raises no exception here: the reason goes into the record's `error`, and the
 * record is still numbered and returned.
 */
#include "records/reader.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include "records/play_section.h"
#include "model/excerpt.h"
#include "model/notation.h"

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The blanks are those that `>>` splits on, so a line with a position here gives splitWords() at
// least one word; npos means a blank line.
size_t firstNonBlank(const std::string& line) { return line.find_first_not_of(" \t\n\r\f\v"); }

}  // namespace

// The line must hold at least one word, as the first is read unchecked; nextRecord() passes blank
// lines by before calling this.
BatchRecord dealLineRecord(const std::string& line, const std::string& file, int64_t lineNumber,
                           int32_t ordinal) {
    BatchRecord record;
    record.file = file;
    record.line = lineNumber;
    record.board = ordinal;
    const std::vector<std::string> words = splitWords(line);
    // A colon in second place, as in "N:", marks a deal string; otherwise the first four words are
    // taken as four hands.
    const bool dealString = words[0].size() >= 2 && words[0][1] == ':';
    // Both forms take up four words, so only a fifth can be the board number. A fifth word that is
    // no board number leaves `ordinal` standing.
    if (words.size() > 4)
        if (const auto board = readBoardWord(words[4])) record.board = *board;
    record.conditions = boardConditions(record.board);
    if (dealString) {
        std::string text = words[0];
        // The hands of a deal string were split at blanks and are joined again with one blank
        // each; the board number and what follows it stay out.
        for (size_t i = 1; i < std::min<size_t>(words.size(), 4); ++i) text += " " + words[i];
        record.error = readDealString(text, record.deal, HandSizes::equal);
    } else if (words.size() < 4) {
        record.error = "a deal line holds a deal string or the hands of North, East, South and "
                       "West, not " + std::to_string(words.size()) + " words";
    } else {
        record.error = readHands({words[0], words[1], words[2], words[3]}, record.deal,
                                 HandSizes::equal);
    }
    return record;
}

// The game is owned here and moved into the record last. The blocks that findTag() points to lie
// in it, so every use of them has to come before that move.
BatchRecord pbnRecord(PbnGame game, const std::string& file, int32_t ordinal) {
    BatchRecord record;
    record.file = file;
    record.fromPbn = true;
    record.board = ordinal;
    record.line = game.firstLine;
    for (size_t i = 0; i < game.blocks.size(); ++i)
        if (game.blocks[i].name == "Deal") {
            record.line = game.blockLines[i];
            break;
        }
    // The board comes first because its number gives the default dealer and vulnerability, which
    // the tags further down then replace.
    if (const PbnBlock* board = findTag(game, "Board"))
        if (const auto number = readBoardWord(board->value)) record.board = *number;
    record.conditions = boardConditions(record.board);
    // An empty value or "?" leaves a tag unknown.
    const auto given = [&](std::string_view name) -> const PbnBlock* {
        const PbnBlock* block = findTag(game, name);
        return block && !block->value.empty() && block->value != "?" ? block : nullptr;
    };
    // A fault in the game outranks its deal: the [Deal] tag is not even read then, and the record
    // points at the fault's line instead.
    if (!game.fault.empty()) {
        record.error = game.fault;
        record.line = game.faultLine;
    } else if (const PbnBlock* deal = findTag(game, "Deal")) {
        record.error = readDealString(deal->value, record.deal, HandSizes::equal);
    } else {
        record.error = "the game has no [Deal] tag";
        // 0 stands for no such line. A mistyped tag may be why the deal is missing, so the error
        // quotes it and the record points there.
        if (game.malformedLine > 0) {
            record.error += "; line " + std::to_string(game.malformedLine) + ", \"" +
                            excerpt(game.malformedText) + "\", is no tag [Name \"Value\"]";
            record.line = game.malformedLine;
        }
    }
    // The tags are looked at only while there is no error, so the first error found keeps its text
    // and its line.
    if (const PbnBlock* dealer = given("Dealer"); dealer && record.error.empty()) {
        const Seat seat = readDealer(dealer->value);
        if (seat < 0) {
            record.error = "[Dealer \"" + excerpt(dealer->value) + "\"] names no seat N, E, S or W";
            record.line = blockLine(game, dealer);
        } else
            record.conditions.dealer = seat;
    }
    if (const PbnBlock* vulnerable = given("Vulnerable"); vulnerable && record.error.empty())
        if (!readVulnerability(vulnerable->value, record.conditions)) {
            record.error = "[Vulnerable \"" + excerpt(vulnerable->value) +
                           "\"] is none of None, NS, EW and All";
            record.line = blockLine(game, vulnerable);
        }
    record.details = readPbnDetails(game);
    record.game = std::move(game);
    return record;
}

RecordReader::RecordReader(std::istream& in, std::string file)
    : lines_(in.rdbuf()), file_(std::move(file)) {
    // The length test keeps `end() - 4` inside the name and leaves a bare ".lin" out. Only the
    // name's letters are lowered, so "a.LIN" counts too.
    const bool linName = file_.size() > 4 && std::equal(file_.end() - 4, file_.end(), ".lin",
                                                        [](unsigned char a, char b) { return std::tolower(a) == b; });
    if (linName) kind_ = Kind::lin;
}

// nextRecord() returns from many places, so what each record needs from the line reader is set
// once here. Only the first record returned can carry the byte-order mark.
std::optional<BatchRecord> RecordReader::next() {
    std::optional<BatchRecord> record = nextRecord();
    if (record) {
        record->lineEnd = lines_.lineEnd();
        record->byteOrderMark = !startWritten_ && lines_.byteOrderMark();
        startWritten_ = true;
    }
    return record;
}

std::optional<BatchRecord> RecordReader::nextRecord() {
    // One line of LIN may hold many deals.
    if (auto record = lins_.next(file_, ordinal_)) return record;
    for (std::string line;;) {
        const LineReader::Status status = lines_.next(line);
        if (status == LineReader::Status::end) break;
        // Counted before the status is looked at, so a line that fails is reported under its own
        // number. The count lives in the reader and runs on across calls.
        ++lineNumber_;
        if (status != LineReader::Status::line) {
            // The rest of the input is not read: a line past the bound is no line of a deal
            // file (endless, as from /dev/zero, or binary), and after a read error nothing more
            // can be.
            BatchRecord failed;
            failed.file = file_;
            failed.line = lineNumber_;
            failed.board = ++ordinal_;
            games_ = PbnGameReader{};  // the game or deal under way is cut short
            lins_ = LinReader{};
            failed.error = status == LineReader::Status::tooLong
                               ? "the line is longer than 1 MiB (" +
                                     std::to_string(kMaxLineBytes) +
                                     " bytes); the rest of the input is not read"
                               : "cannot be read: " + lines_.error();
            return failed;
        }
        const size_t start = firstNonBlank(line);
        // The kind is settled once and then kept. Blank and # lines before that are counted but
        // decide nothing.
        if (kind_ == Kind::unknown) {
            if (start == std::string::npos || line[start] == '#') continue;
            // The deciding line is not used up by this: it goes on to the branch of its kind
            // below. PBN's opening characters are tried before LIN, and LIN is tested past the
            // leading blanks.
            kind_ = std::string_view("[%{;").find(line[start]) != std::string_view::npos
                        ? Kind::pbn
                    : isLinText(std::string_view(line).substr(start)) ? Kind::lin
                                                                      : Kind::dealLines;
        }
        if (kind_ == Kind::lin) {
            lins_.addLine(line, lineNumber_);
            // Returns one deal at most; others from the same line are fetched at the top of the
            // next call, before a further line is read.
            if (auto record = lins_.next(file_, ordinal_)) return record;
        } else if (kind_ == Kind::pbn) {
            if (auto game = games_.addLine(line, lineNumber_)) {
                game->lastLineUnended = !lines_.lineEnded();
                return pbnRecord(std::move(*game), file_, ++ordinal_);
            }
        } else if (start != std::string::npos && line[start] != '#' && line[start] != '%') {
            return dealLineRecord(line, file_, lineNumber_, ++ordinal_);
        }
    }
    // The last game may have no blank line after it, so it is still held by the game reader when
    // the input ends.
    if (kind_ == Kind::pbn)
        if (auto game = games_.finish()) {
            game->lastLineUnended = !lines_.lineEnded();
            // Without a tag, a fault or a malformed line, what is left is mere text. It is
            // returned without raising `ordinal_`, so it takes no number.
            const bool tagged = std::any_of(game->blocks.begin(), game->blocks.end(),
                                            [](const PbnBlock& block) { return !block.name.empty(); });
            if (tagged || !game->fault.empty() || game->malformedLine > 0)
                return pbnRecord(std::move(*game), file_, ++ordinal_);
            BatchRecord text;
            text.file = file_;
            text.line = game->firstLine;
            text.fromPbn = true;
            text.textOnly = true;
            text.game = std::move(*game);
            return text;
        }
    // Releases a deal that was still waiting for more lines. For the other kinds the LIN reader
    // was given no lines.
    lins_.finish();
    return lins_.next(file_, ordinal_);
}
