// Between the public types and the solver's own: the library's sources only.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/cards.h"
#include "model/deal_condition.h"
#include "solver/stop.h"
#include "solver/transtable.h"
#include "tenace/review.h"
#include "tenace/solve.h"
#include "tenace/types.h"

namespace tenace {

struct DealAccess {
    // The solver's deal of the hands, declarer and trumps.
    static ::Deal solverDeal(const Deal& deal, Seat declarer = Seat::North,
                             Strain trumps = Strain::Clubs) {
        ::Deal result;
        result.declarer = static_cast<::Seat>(declarer);
        result.trumps = static_cast<::Strain>(trumps);
        for (int card = 0; card < kNumCards; ++card)
            result.holder[card] = static_cast<::Seat>(deal.holders_[card]);
        return result;
    }
    static Deal publicDeal(const ::Deal& deal) {
        Deal result;
        for (int card = 0; card < kNumCards; ++card)
            result.holders_[card] = static_cast<uint8_t>(deal.holder[card]);
        return result;
    }
    // The solver's deal for play from the deal's leader when `declarer` declares: the solver
    // leads from the seat after its declarer, so its declarer is the seat before the leader.
    static ::Deal playDeal(const Deal& deal, Seat declarer, Strain trumps) {
        const Seat beforeLeader =
            static_cast<Seat>((static_cast<int>(deal.leaderFor(declarer)) + 3) % 4);
        return solverDeal(deal, beforeLeader, trumps);
    }
};

// The cards fixed for each seat, by seat from North, as tenace::Dealer takes them; InvalidInput
// ("bad fixed cards: ...") when they make no deal.
Hands fixedCards(const std::array<std::string, 4>& texts);
// The condition's program, none for an empty condition; InvalidInput ("bad condition: column
// 5: ...") when it does not compile.
std::optional<DealCondition> compileCondition(std::string_view text);
// The review of `played`, from the deal's leader, with `table`, as far as the play can be
// followed (reviewUntilRefused).
PlayReview reviewWithTable(const Deal& deal, Strain trumps, Seat declarer,
                           std::span<const Card> played, std::optional<int> claim,
                           TranspositionTable& table, const CancelToken* cancel);
// The review whole, or its refusal thrown as InvalidInput (review, Game::review).
PlayReview refusalThrown(PlayReview review);

// Refuses a table budget below the least the library takes.
void checkTableBytes(uint64_t tableBytes);

// The solver's stop flag of a call's token; none without a token.
inline const StopFlag* stopFlagOf(const CancelToken* cancel) {
    return cancel ? &cancel->flag() : nullptr;
}

}  // namespace tenace
