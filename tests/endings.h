// Random small endings for the tests that compare the solver with a yardstick.
#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "model/cards.h"
#include "reference_solver.h"

namespace endings {

struct Ending {
    Deal deal;
    PlayRecord record;
};

// Plays `card` in the ending, as the next card of its record.
inline void playInEnding(Ending& ending, reference::Play& play, Card card) {
    reference::playCard(play, card);
    ending.record.played[ending.record.numPlayed++] = card;
}

// A random legal card of the seat to play.
inline Card randomLegalCard(std::mt19937& rng, const reference::Play& play) {
    const auto legal = reference::legalCards(play);
    return legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
}

// `perHand` cards dealt to each seat, random strain and declarer, then `played` random legal cards.
inline Ending randomEnding(std::mt19937& rng, int perHand, int played) {
    Ending ending;
    std::vector<Card> deck(kNumCards);
    for (Card card = 0; card < kNumCards; ++card) deck[card] = card;
    std::shuffle(deck.begin(), deck.end(), rng);
    ending.deal.holder.fill(kNoSeat);
    for (int i = 0; i < 4 * perHand; ++i) ending.deal.holder[deck[i]] = i % 4;
    ending.deal.trumps = std::uniform_int_distribution<Strain>(0, 4)(rng);
    ending.deal.declarer = std::uniform_int_distribution<Seat>(0, 3)(rng);
    reference::Play play = reference::replay(ending.deal, ending.record);
    for (int i = 0; i < played; ++i) playInEnding(ending, play, randomLegalCard(rng, play));
    return ending;
}

inline Ending randomEnding(std::mt19937& rng) {
    const int perHand = std::uniform_int_distribution<int>(2, 5)(rng);
    const int played = std::uniform_int_distribution<int>(0, 4 * perHand - 1)(rng);
    return randomEnding(rng, perHand, played);
}

}  // namespace endings
