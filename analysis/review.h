// The double-dummy review of a played deal: the declarer's tricks with best play from every
// position of the play, and the tricks each card gave away for its own side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/cards.h"
#include "solver/stop.h"
#include "solver/transtable.h"

struct ReviewedCard {
    Seat seat;
    Card card;
    int32_t declarerTricks;  // after the card: tricks won so far plus best play from here
    int32_t cost;            // what the card gave away for its seat's side; 0 for a best card
};

struct ReviewedClaim {
    int32_t tricks;          // claimed for the declarer, in the whole deal
    int32_t declarerTricks;  // the double-dummy value where the claim was made
};

struct PlayReview {
    Seat declarer = 0;
    Strain trumps = 0;
    int32_t start = 0;  // the declarer's tricks before the opening lead
    std::vector<ReviewedCard> cards;
    std::optional<ReviewedClaim> claim;
    // Why the play could not be followed further, naming the trick and the card (the review
    // then holds the cards before it and no claim); empty when every card was followed.
    std::string error;
};

// Reviews `played` (cards in order of play from the opening lead by `leader`, by default the
// declarer's left-hand opponent; at most the cards dealt, 52 or an ending's fewer) of the deal's
// cards under `trumps` and `declarer` (the deal's own trumps and declarer are not used), followed by a
// claim of `claim` tricks for the declarer when given. Every value counts the declarer's tricks
// in the whole deal. A card its seat may not play then (not held, already played, not following
// suit) or a claim the position cannot give ends the review with `error`. One transposition
// table serves the whole play, so each position builds on what the positions before it learnt.
// Once `stop` is set (by another thread), the review throws SolveStopped soon after.
PlayReview reviewPlay(const Deal& deal, Strain trumps, Seat declarer,
                      const std::vector<Card>& played, std::optional<int32_t> claim,
                      TranspositionTable& table, const StopFlag* stop = nullptr,
                      std::optional<Seat> leader = {});
PlayReview reviewPlay(const Deal& deal, Strain trumps, Seat declarer,
                      const std::vector<Card>& played, std::optional<int32_t> claim = {});
