// Random deals, reproducible by seed, with cards fixed in advance ("predeal") for any seat.
//
// The generator is xoshiro256** (Blackman and Vigna) seeded through splitmix64, and the
// shuffle draws its bounded numbers by multiply-and-reject, all in fixed-width integer
// arithmetic: a seed gives the same deals on every platform and compiler.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/cards.h"

// The 64-bit generator the dealer draws from.
class DealRandom {
public:
    explicit DealRandom(uint64_t seed);
    uint64_t next();
    // A number in 0 .. bound - 1, every value equally likely; bound is 1 .. 2^32 - 1.
    uint32_t below(uint32_t bound);

private:
    std::array<uint64_t, 4> state_{};
};

// The cards of each seat, by seat (North, East, South, West).
using Hands = std::array<CardSet, 4>;

// The deal record of four hands (board 0, North declaring, clubs: the caller sets them).
Deal dealOfHands(const Hands& hands);

class Dealer {
public:
    // `fixed` holds the cards each seat is given before the deal; the rest of the deck is
    // dealt at random to fill every hand to 13. Throws std::invalid_argument with
    // predealError's text when the fixed cards make no deal.
    Dealer(uint64_t seed, const Hands& fixed = {});

    // Why the fixed cards make no deal, empty when they make one.
    static std::string predealError(const Hands& fixed);

    // The next deal; every deal that agrees with the fixed cards is equally likely.
    Hands deal();

private:
    DealRandom random_;
    Hands fixed_{};
    int32_t numFree_ = 0;                          // cards left to deal
    std::array<uint8_t, kNumCards> freeCards_{};   // the cards left, shuffled in place
    std::array<uint8_t, kNumCards> slotSeat_{};    // seat of each free slot, in order
};
