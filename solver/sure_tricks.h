// Tricks a side takes whatever the other side does, counted at the lead of a trick, each with
// the fewest cards whose ranks the count rests on. Suit lengths need no cards: every table
// list holds positions of one shape only.
#pragma once

#include <cstdint>

#include "model/cards.h"
#include "solver/position.h"

// The side holding the highest trump still to be played, and the tricks its top trumps take.
struct TopTrumps {
    Seat holder;  // the seat of the highest trump
    int tricks;
};

// With trumps still to be played: each card of the holder's side's unbroken run of top trumps
// wins the trick it falls in, and the run's cards in one hand fall in different tricks, so the
// side takes at least as many tricks as one of its hands holds cards of the run.
TopTrumps topTrumps(const Position& position, Strain trumps);

// The trumps that `needed` (at most `top.tricks`) of those tricks rest on: the run down to the
// needed-th card of one hand, or none when the other side holds no trumps (then every trump
// of the longer hand takes a trick whatever its rank).
CardSet topTrumpProof(const Position& position, Strain trumps, const TopTrumps& top,
                      int needed);

// Without trumps still to be played: whether the side not on lead holds the highest card of
// every suit the leader holds, so that whatever is led, that card takes the trick. ORs those
// highest cards into `cards` when it does.
bool defendersHoldEveryLedSuit(const Position& position, Seat leader, CardSet& cards);

// Whether the side of `leader`, on lead, cashes `target` tricks at once: the leader's own
// winners suit by suit, or else (with `throughPartner`, which costs more to count) all of them
// and then one suit led low to partner's winners, after which partner cashes its own. Every suit counts its run of highest cards, the whole
// suit once the run outlasts every other hand, and in a side suit no more rounds than an
// opponent holding trumps can follow. ORs into `cards` the runs that the count uses.
bool cashesTarget(const Position& position, Strain trumps, Seat leader, int32_t target,
                  bool throughPartner, CardSet& cards);
