/*
 * Turns the records of a board file into public Board values, one for each call of next. The
 * reader's state holds a RecordReader over the caller's stream; next pulls records from it until
 * one is more than text, and boardOf copies that record's conditions, deal, play, details and tags
 * across.
 */
#include "tenace/boards.h"

#include <charconv>

#include "records/play_section.h"
#include "records/reader.h"
#include "lib/internal.h"

namespace tenace {

namespace {

// A tag's value as a number of tricks, 0 to 13; none when it is none.
std::optional<int> tricksOf(const std::string& value) {
    int tricks = -1;
    const auto [end, fault] = std::from_chars(value.data(), value.data() + value.size(), tricks);
    // The whole value must be digits: "9" gives 9, while "14", "9 tricks" and an empty value give
    // none.
    if (fault != std::errc() || end != value.data() + value.size() || tricks < 0 || tricks > 13) return std::nullopt;
    return tricks;
}

Board boardOf(const BatchRecord& record) {
    Board board;
    board.file = record.file;
    board.line = record.line;
    board.board = record.board;
    board.dealer = static_cast<Seat>(record.conditions.dealer);
    board.vulnerable = vulnerabilityOf(record.conditions);
    board.error = record.error;
    // A faulty record keeps its file, line, board number, conditions and error; the deal, play,
    // tags and result stay unset, so callers must look at the error first.
    if (!record.error.empty()) return board;
    board.deal = DealAccess::publicDeal(record.deal);
    // PBN records have their play read from the game's blocks here; others carry it already.
    const RecordedPlay play = record.fromPbn ? readPbnPlay(record.game) : record.play;
    if (play.hasContract) {
        board.contract = Contract{play.level, static_cast<Strain>(play.trumps), static_cast<Doubling>(play.doubled)};
        board.declarer = static_cast<Seat>(play.declarer);
    }
    for (const ::Card card : play.cards) board.play.push_back(Card::fromIndex(card));
    board.claim = play.claim;
    board.playError = play.error;
    board.auction = record.details.calls;
    board.players = record.details.players;
    board.event = record.details.event;
    for (const PbnBlock& block : record.game.blocks)
        if (!block.name.empty()) board.tags.emplace_back(block.name, block.value);
    if (record.fromPbn) {
        if (const PbnBlock* result = findTag(record.game, "Result")) board.result = tricksOf(result->value);
    } else {
        // Without a Result tag to read, the claim also serves as the result.
        board.result = play.claim;
    }
    return board;
}

}  // namespace

struct BoardReader::State {
    RecordReader records;
};

BoardReader::BoardReader(std::istream& in, std::string file)
    : state_(std::make_unique<State>(State{RecordReader(in, std::move(file))})) {}
BoardReader::~BoardReader() = default;
BoardReader::BoardReader(BoardReader&&) noexcept = default;
BoardReader& BoardReader::operator=(BoardReader&&) noexcept = default;

std::optional<Board> BoardReader::next() {
    while (const std::optional<BatchRecord> record = state_->records.next())
        if (!record->textOnly) return boardOf(*record);
    return std::nullopt;
}

}  // namespace tenace
