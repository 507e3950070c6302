// The double-dummy review of a played deal: the declarer's tricks with best play from every
// position of the play, and the tricks each card gave away for its own side.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tenace/export.h"
#include "tenace/solve.h"
#include "tenace/types.h"

namespace tenace {

struct ReviewedCard {
    Seat seat;
    Card card;
    int declarerTricks;  // after the card: the declarer's tricks won so far plus best play on
    int cost;            // the tricks the card gave away for its seat's side; 0 for a best card

    friend bool operator==(const ReviewedCard&, const ReviewedCard&) = default;
};

struct ReviewedClaim {
    int tricks;          // claimed for the declarer, in the whole deal
    int declarerTricks;  // the double-dummy value where the claim was made

    friend bool operator==(const ReviewedClaim&, const ReviewedClaim&) = default;
};

// Every value counts the declarer's tricks in the whole deal.
struct PlayReview {
    Seat declarer = Seat::North;
    Strain strain = Strain::NoTrumps;
    int start = 0;                       // before the opening lead
    std::vector<ReviewedCard> cards;     // one for each card played, in order
    std::optional<ReviewedClaim> claim;  // when the play ends in one
    // Why reviewUntilRefused followed the play no further, naming the trick and the card ("trick
    // 1, card S4: South must follow suit") or the claim; `cards` then holds the cards before it
    // and `claim` is empty. Empty when the whole play was followed.
    std::string refusal;

    friend bool operator==(const PlayReview&, const PlayReview&) = default;
};

// Reviews `played` (at most the cards dealt, in order of play from the opening lead by the
// deal's leader, Deal::leaderFor the declarer), followed by a claim of `claim` tricks for the declarer when
// given (pass {} for none). A card its seat cannot play then throws InvalidInput naming the
// trick and the card ("trick 1, card S4: South must follow suit"), as does a claim the
// position cannot give. One table serves the whole play, each position building on what the
// positions before it learnt; the token may end the review (Cancelled).
TENACE_API PlayReview review(const Deal& deal, Strain trumps, Seat declarer,
                             std::span<const Card> played, std::optional<int> claim = {},
                             const SolveOptions& options = {});

// The review as far as the play can be followed: where review throws, this one stops, keeps the
// values of the cards before the refused card (or of every card, before a claim it refuses) and
// says why in `refusal`.
TENACE_API PlayReview reviewUntilRefused(const Deal& deal, Strain trumps, Seat declarer,
                                         std::span<const Card> played, std::optional<int> claim = {},
                                         const SolveOptions& options = {});

}  // namespace tenace
