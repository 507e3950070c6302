// The bottom-run trim: a proof need not reach into a suit's lowest cards when one hand holds
// all of them, since the suit lengths already tell who holds them.
#pragma once

#include "model/cards.h"
#include "solver/position.h"

// A relevant set holds, suit by suit, a run from some card up to the ace; its answer holds for
// every position with the same suit lengths per hand whose cards from that card up are held by
// the same hands. Say a suit's n cards still to be played, from the highest down, are held by
// h1 .. hn, the proof's lowest card of the suit is the k-th, and hj .. hn are one hand X with
// j <= k. A position with the same suit lengths whose first j - 1 cards are held by h1 .. hj-1
// leaves each hand as many of the suit's n - j + 1 lowest cards as it had here: X all of them,
// the others none. So its cards from the k-th up are held as here, and the answer holds for it
// too: the proof keeps the suit only from the (j - 1)-th card up, or not at all when j is 1.
// Every position the smaller proof admits is one the proof admitted, so no answer changes.
// Only between tricks: within a trick, the cards already played to it would be left out of the
// runs, and with them their ranks against the run's cards.
inline CardSet trimBottomRuns(const Position& position, CardSet relevant) {
    for (Suit suit = 0; suit < 4; ++suit) {
        const CardSet cards = relevant & suitMask(suit);
        if (!cards) continue;
        const CardSet left = position.remaining & suitMask(suit);
        const int count = __builtin_popcountll(left);
        // The cards left from the proof's lowest card up: those from its bit up.
        const int proven = __builtin_popcountll(left & ~(lowestBit(cards) - 1));
        if (count == 0) {
            relevant &= ~suitMask(suit);
            continue;
        }
        // Fields from the highest card down, two bits each; those that differ from the
        // lowest card's hand end above the bottom run.
        const uint32_t seats = position.rankSeats[suit];
        const uint32_t lowestHand = seats >> 2 * (count - 1) & 3;
        const uint32_t differ = (seats ^ lowestHand * 0x55555555u) & ((1u << 2 * count) - 1);
        const int aboveRun = differ ? (31 - __builtin_clz(differ)) / 2 + 1 : 0;
        if (proven <= aboveRun) continue;
        relevant = (relevant & ~suitMask(suit)) | position.topCards(suit, aboveRun);
    }
    return relevant;
}
