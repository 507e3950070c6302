// A deal played card by card, as interactive play does: one transposition table kept warm for
// every position of the deal, so that each position after the first solves quickly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tenace/export.h"
#include "tenace/review.h"
#include "tenace/solve.h"
#include "tenace/types.h"

namespace tenace {

// One game belongs to one thread at a time; games on different threads share nothing.
class TENACE_API Game {
  public:
    // The play starts with the deal's leader (Deal::leaderFor the declarer). The table holds at
    // most `tableBytes` (at least kMinimumTableBytes).
    Game(const Deal& deal, Strain trumps, Seat declarer, uint64_t tableBytes = kDefaultTableBytes);
    ~Game();
    Game(Game&&) noexcept;
    Game& operator=(Game&&) noexcept;

    // Plays a card of the seat to play; one that cannot be played now throws InvalidInput
    // naming it ("S4 cannot be played: South must follow suit"), and the game stays as it was.
    void play(Card card);
    // Why play would refuse the card now ("South must follow suit", "S4 has been played
    // already"); empty when it can be played.
    std::string refusal(Card card) const;
    // Takes back the last card played; with none played, throws InvalidInput.
    void undo();
    const std::vector<Card>& played() const;
    // Called after each step of a solve that narrows the position's values, with the bounds
    // so far: the range of the position and of every legal card.
    using BoundsStep = std::function<void(const PositionBounds& bounds)>;

    // The values of the current position, each step of the solve reported to `steps` (when
    // given) as it is made; the token may end the solve (Cancelled).
    PositionValues values(const CancelToken* cancel = nullptr, const BoundsStep& steps = {});
    // Empties the table: the next values() learns from nothing, as the game's first did.
    void clearTable();
    // The bytes the table holds now: what keeping the game between solves costs.
    uint64_t tableBytesInUse() const;

    // Reviews `played` under the game's trumps and declarer as tenace::review does, with the
    // game's table, so that the review and the game's solves build on each other; the cards the
    // game has played stay as they are.
    PlayReview review(std::span<const Card> played, std::optional<int> claim = {},
                      const CancelToken* cancel = nullptr);

    const Deal& deal() const;
    Strain trumps() const;
    Seat declarer() const;

    // The state of play, from the cards played alone (nothing is solved): the seat to play
    // (none once every card dealt is played), the cards of the trick in progress in the order
    // played (empty between tricks), and the tricks each side has won, North-South first.
    std::optional<Seat> seatToPlay() const;
    std::vector<Card> currentTrick() const;
    std::array<int, 2> tricksWon() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tenace
