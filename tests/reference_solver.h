// A brute-force double-dummy reference for small endings: plain minimax over the legal cards,
// with no table and no grouping, written to be obviously right rather than fast.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "model/cards.h"

namespace reference {

struct Play {
    std::array<CardSet, 4> hands{};
    Strain trumps = kNoTrumps;
    Seat toPlay = 0;
    int trickSize = 0;                 // cards of the trick in progress
    std::array<Seat, 4> trickSeats{};
    std::array<Card, 4> trickCards{};
};

inline int tricksLeft(const Play& play) {
    int cards = play.trickSize;
    for (CardSet hand : play.hands) cards += std::popcount(hand);
    return (cards + 3) / 4;
}

inline std::vector<Card> cardsOf(CardSet set) {
    std::vector<Card> cards;
    for (Card card = 0; card < kNumCards; ++card)
        if (set & cardBit(card)) cards.push_back(card);
    return cards;
}

inline std::vector<Card> legalCards(const Play& play) {
    const CardSet hand = play.hands[play.toPlay];
    if (play.trickSize == 0) return cardsOf(hand);
    const CardSet following = hand & suitMask(suitOf(play.trickCards[0]));
    return cardsOf(following ? following : hand);
}

inline Seat trickWinner(const Play& play) {
    auto beats = [&](Card a, Card b) {  // does a beat b?
        if (suitOf(a) == suitOf(b)) return rankOf(a) > rankOf(b);
        return suitOf(a) == play.trumps;
    };
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (beats(play.trickCards[i], play.trickCards[best])) best = i;
    return play.trickSeats[best];
}

// Plays `card` for the seat to play; answers the winner when it completed a trick, else -1.
inline Seat playCard(Play& play, Card card) {
    play.hands[play.toPlay] &= ~cardBit(card);
    play.trickSeats[play.trickSize] = play.toPlay;
    play.trickCards[play.trickSize] = card;
    if (++play.trickSize < 4) {
        play.toPlay = nextSeat(play.toPlay);
        return -1;
    }
    const Seat winner = trickWinner(play);
    play.trickSize = 0;
    play.toPlay = winner;
    return winner;
}

int bestTricks(const Play& play);

// Tricks the side of the seat to play takes, from the trick in progress on, after `card`.
inline int tricksAfter(const Play& play, Card card) {
    const int total = tricksLeft(play);
    const int32_t side = sideOf(play.toPlay);
    Play next = play;
    const Seat winner = playCard(next, card);
    if (winner < 0) {
        const int theirs = bestTricks(next);
        return sideOf(next.toPlay) == side ? theirs : total - theirs;
    }
    const int rest = bestTricks(next);
    return sideOf(winner) == side ? 1 + rest : total - 1 - rest;
}

// Tricks the side of the seat to play takes from the trick in progress (counted whole) on.
inline int bestTricks(const Play& play) {
    const int total = tricksLeft(play);
    int best = 0;
    for (Card card : legalCards(play)) {
        best = std::max(best, tricksAfter(play, card));
        if (best == total) break;  // nobody takes more than every trick
    }
    return best;
}

// The play state that a deal and the cards played from the opening lead lead to.
inline Play replay(const Deal& deal, const PlayRecord& record) {
    Play play;
    play.trumps = deal.trumps;
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] != kNoSeat) play.hands[deal.holder[card]] |= cardBit(card);
    play.toPlay = nextSeat(deal.declarer);
    for (int i = 0; i < record.numPlayed; ++i) playCard(play, record.played[i]);
    return play;
}

}  // namespace reference
