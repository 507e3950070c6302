// Small cards proven irrelevant: a failed move whose proof never looked as low as its own
// group answers for every lower move of the same hand in the same suit.
#pragma once

#include "model/cards.h"

// Within one node's move loop. A relevant set holds, suit by suit, a run from some card up to
// the ace, and the answer it proves holds for every position that differs only in cards
// outside it. When a move of suit s fails with a proof whose lowest card of s lies above the
// move's whole group, any other group of the same hand in s lying entirely below that card
// leaves the position after it differing from the one proven only in cards outside the proof
// (the same suit lengths, the same holders of every card from that card up): it fails too,
// with the same proof, and need not be searched.
class SmallCardsProven {
  public:
    // Notes the proof `child` of the failed move of `group` (one suit's cards).
    void noteFailure(Card card, CardSet group, CardSet child) {
        const CardSet suit = suitMask(suitOf(card));
        const CardSet proofInSuit = child & suit;
        const CardSet below = proofInSuit ? suit & ~cardsAtOrAbove(lowestCard(proofInSuit)) : suit;
        if ((group & ~below) == 0) provenBelow_ |= below;
    }
    // Whether a move of `group` fails for a reason already proven.
    bool covers(CardSet group) const { return (group & ~provenBelow_) == 0; }

  private:
    CardSet provenBelow_ = 0;
};
