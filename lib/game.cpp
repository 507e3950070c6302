/*
 * Keeps one deal under play and answers what its position is worth. Playing a card or taking one
 * back edits the record, and replayPlay then derives the view again, so the legality check, the
 * seat to play and the tricks won all follow the same record. Solving and reviewing go through one
 * transposition table, kept beside the play from call to call until clearTable is called.
 */
#include "tenace/game.h"

#include "analysis/interactive.h"
#include "analysis/replay.h"
#include "lib/internal.h"
#include "solver/transtable.h"

namespace tenace {

// Members are initialised in the order they are declared, so solverDeal must stay above cards,
// which is counted from it, and both above the constructor's replay.
struct Game::State {
    Deal deal;
    // The declarer as given. solverDeal.declarer is the seat before the leader and may differ, so
    // declarer() has to read this one.
    Seat declarer;
    ::Deal solverDeal;  // led by the deal's leader
    int32_t cards;      // dealt, all played at the end
    TranspositionTable table;
    PlayRecord record{};
    PlayView view{};
    std::vector<Card> played;

    State(const Deal& deal, Strain trumps, Seat declarer, uint64_t tableBytes)
        : deal(deal), declarer(declarer), solverDeal(DealAccess::playDeal(deal, declarer, trumps)),
          cards(dealtCards(solverDeal)), table(SearchMode::accelerated, tableBytes) {
        replayPlay(solverDeal, record, view);
    }
};

Game::Game(const Deal& deal, Strain trumps, Seat declarer, uint64_t tableBytes) {
    // Checked before State is built, so a refused budget never reaches the table's constructor.
    checkTableBytes(tableBytes);
    state_ = std::make_unique<State>(deal, trumps, declarer, tableBytes);
}

Game::~Game() = default;
Game::Game(Game&&) noexcept = default;
Game& Game::operator=(Game&&) noexcept = default;

std::string Game::refusal(Card card) const {
    return playRefusal(state_->solverDeal, state_->view, card.index());
}

void Game::play(Card card) {
    State& state = *state_;
    // The check comes before any change, so a refused card leaves the record, the list and the
    // view as they were.
    if (const std::string why = refusal(card); !why.empty())
        throw InvalidInput(card.toString() + " cannot be played: " + why);
    state.record.played[state.record.numPlayed++] = card.index();
    state.played.push_back(card);
    replayPlay(state.solverDeal, state.record, state.view);
}

void Game::undo() {
    State& state = *state_;
    if (state.played.empty()) throw InvalidInput("no card has been played to take back");
    // Only the count drops. The card stays in the array beyond it until the next play overwrites
    // it.
    --state.record.numPlayed;
    state.played.pop_back();
    replayPlay(state.solverDeal, state.record, state.view);
}

const std::vector<Card>& Game::played() const { return state_->played; }
const Deal& Game::deal() const { return state_->deal; }
Strain Game::trumps() const { return static_cast<Strain>(state_->solverDeal.trumps); }
Seat Game::declarer() const { return state_->declarer; }

std::optional<Seat> Game::seatToPlay() const {
    // The count is of the cards dealt, not a fixed 52, so an ending of 3 cards a hand is over
    // after 12.
    if (state_->record.numPlayed == state_->cards) return std::nullopt;
    return static_cast<Seat>(state_->view.seatToPlay);
}

std::vector<Card> Game::currentTrick() const {
    const std::vector<Card>& played = state_->played;
    // With 6 cards played, 6 % 4 = 2 takes the last two. After a complete trick the remainder is 0
    // and the result is empty.
    return {played.end() - static_cast<std::ptrdiff_t>(played.size() % 4), played.end()};
}

std::array<int, 2> Game::tricksWon() const { return state_->view.tricksWon; }

namespace {

// The solver's half-open bounds as the range of tricks they leave.
TrickRange rangeOf(const BoundPair& pair) { return {pair.lower, pair.upper - 1}; }

PositionBounds positionBounds(const PlayView& view, const TrickBounds& bounds) {
    PositionBounds result{rangeOf(bounds.overall), {}};
    for (int card = 0; card < kNumCards; ++card)
        if (view.status[card] == Playable)
            result.cards.push_back({Card::fromIndex(card), rangeOf(bounds.cards[card])});
    return result;
}

}  // namespace

void Game::clearTable() { state_->table.clearTable(); }

uint64_t Game::tableBytesInUse() const { return state_->table.bytesInUse(); }

// Reviews the cards passed in, not those played in the game, whose position stays as it is.
PlayReview Game::review(std::span<const Card> played, std::optional<int> claim,
                        const CancelToken* cancel) {
    return refusalThrown(reviewWithTable(state_->deal, trumps(), state_->declarer, played, claim,
                                         state_->table, cancel));
}

PositionValues Game::values(const CancelToken* cancel, const BoundsStep& steps) {
    State& state = *state_;
    PositionValues values;
    // With no card left there is nothing to solve, so the result comes back without cards.
    if (state.record.numPlayed == state.cards) return values;
    BoundsReport report;
    if (steps)
        report = [&](const TrickBounds& bounds) {
            steps(positionBounds(state.view, bounds));
            return true;
        };
    TrickBounds bounds;
    try {
        bounds = solvePlayPosition(state.solverDeal, state.record, state.table, report,
                                   stopFlagOf(cancel));
    } catch (const SolveStopped&) {
        throw Cancelled();
    }
    values.seat = static_cast<Seat>(state.view.seatToPlay);
    // Once the solve returns, its lower bounds are taken as the values. Cards whose value equals
    // the overall one go into best, so ties are all listed.
    values.tricks = bounds.overall.lower;
    for (int card = 0; card < kNumCards; ++card) {
        if (state.view.status[card] != Playable) continue;
        const int tricks = bounds.cards[card].lower;
        values.cards.push_back({Card::fromIndex(card), tricks});
        if (tricks == values.tricks) values.best.push_back(Card::fromIndex(card));
    }
    return values;
}

}  // namespace tenace
