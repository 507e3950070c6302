// Cards, seats, strains and card sets: the integer encodings every module speaks,
// the deal record, and the constant bit tables the solver turns sets into cards with.
#pragma once

#include <array>
#include <cstdint>

using Card = int32_t;    // rank * 4 + suit: 0 = two of clubs .. 51 = ace of spades; -1 = no card
using Rank = int32_t;    // 0 = two .. 12 = ace
using Suit = int32_t;    // 0 clubs, 1 diamonds, 2 hearts, 3 spades
using Strain = int32_t;  // the four suits, 4 = no trumps
using Seat = int32_t;    // 0 North, 1 East, 2 South, 3 West
using CardSet = uint64_t;  // bit c = card c; bits 52..63 always clear

inline constexpr int kNumCards = 52;
inline constexpr Strain kNoTrumps = 4;
inline constexpr Seat kNoSeat = 4;  // holder of a card that takes no part in the deal

inline constexpr char kRankLetters[] = "23456789TJQKA";
inline constexpr char kStrainLetters[] = "CDHSN";
inline constexpr char kSeatLetters[] = "NESW";

// Entry 2^k mod 67 holds k; the three remainders no power of two reaches hold -1.
inline constexpr std::array<int32_t, 67> kLowestBitTable = [] {
    std::array<int32_t, 67> table{};
    for (auto& entry : table) entry = -1;
    uint64_t power = 1;
    for (int32_t k = 0; k < 64; ++k, power <<= 1) table[power % 67] = k;
    return table;
}();

inline constexpr std::array<CardSet, 4> kSuitMasks = {
    0x0001111111111111ULL, 0x0001111111111111ULL << 1,
    0x0001111111111111ULL << 2, 0x0001111111111111ULL << 3};

// Entry 0 is empty; entry c + 1 holds the cards of card c's suit ranked at or above c.
inline constexpr std::array<CardSet, 53> kCardsAtOrAbove = [] {
    std::array<CardSet, 53> table{};
    for (int32_t c = 0; c < 52; ++c)
        for (int32_t above = c; above < 52; above += 4) table[c + 1] |= CardSet{1} << above;
    return table;
}();

constexpr Card makeCard(Rank rank, Suit suit) { return rank * 4 + suit; }
constexpr Rank rankOf(Card card) { return card / 4; }
constexpr Suit suitOf(Card card) { return card & 3; }
constexpr int32_t sideOf(Seat seat) { return seat & 1; }
constexpr Seat nextSeat(Seat seat) { return (seat + 1) & 3; }
constexpr Seat partnerOf(Seat seat) { return (seat + 2) & 3; }
constexpr char rankChar(Rank rank) { return kRankLetters[rank]; }
constexpr char strainChar(Strain strain) { return kStrainLetters[strain]; }
constexpr char seatChar(Seat seat) { return kSeatLetters[seat]; }
constexpr char cardSuitChar(Card card) { return kStrainLetters[card & 3]; }
constexpr char cardRankChar(Card card) { return kRankLetters[card / 4]; }
constexpr CardSet cardBit(Card card) { return CardSet{1} << card; }
constexpr CardSet suitMask(Suit suit) { return kSuitMasks[suit]; }
constexpr CardSet cardsAtOrAbove(Card card) { return kCardsAtOrAbove[card + 1]; }

// The card of a set known to hold exactly one card (or -1 for the empty set).
constexpr Card singleCard(CardSet single) { return kLowestBitTable[single % 67]; }

// The set's lowest card alone, as a set (the empty set for the empty set).
constexpr CardSet lowestBit(CardSet set) { return set & (~set + 1); }

// The lowest card of the set, or -1 for the empty set; no loop over bits.
constexpr Card lowestCard(CardSet set) { return singleCard(lowestBit(set)); }

// The highest card of a non-empty set.
constexpr Card highestCard(CardSet set) { return 63 - __builtin_clzll(set); }

// The problem to solve: board number, declarer, trump strain and the seat holding each card.
struct Deal {
    int32_t boardNumber = 0;
    Seat declarer = 0;
    Strain trumps = 0;
    std::array<Seat, kNumCards> holder{};  // 0..3, or kNoSeat when in no hand
};

// The cards dealt, four to a trick: 52 for a full deal, fewer for an ending.
inline int32_t dealtCards(const Deal& deal) {
    int32_t count = 0;
    for (const Seat holder : deal.holder) count += holder != kNoSeat;
    return count;
}

// The tricks the deal plays: its cards per hand.
inline int32_t dealtTricks(const Deal& deal) { return dealtCards(deal) / 4; }

// The cards played so far, in order; every four from the start form one trick.
struct PlayRecord {
    int32_t numPlayed = 0;
    std::array<Card, kNumCards> played{};
};

enum CardStatus : int32_t {
    NotDealt = 0,
    InCurrentTrick = 1,
    InPastTrick = 2,
    Playable = 3,
    InHand = 4,
};

// The state of play a play record leads to: who is to play, tricks won, what became of each card.
struct PlayView {
    Seat seatToPlay = 0;
    std::array<int32_t, 2> tricksWon{};  // N/S, then E/W
    std::array<CardStatus, kNumCards> status{};
};

// Declarer's tricks for each seat as declarer in each strain; cell index seat * 5 + strain.
using DdTable = std::array<int32_t, 20>;
