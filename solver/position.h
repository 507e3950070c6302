// The search position: hands, cards played, the shape key and the trick in progress.
// The search changes it only by playing cards and taking them back in last-in, first-out order.
#pragma once

#include <array>
#include <cstdint>

#include "model/cards.h"

// Sixteen 4-bit counters: bits 16*seat + 4*suit hold how many cards of the suit the seat holds.
using ShapeKey = uint64_t;

constexpr ShapeKey shapeUnit(Seat seat, Suit suit) { return ShapeKey{1} << (16 * seat + 4 * suit); }

// The trick in progress; meaningful only while a trick is in progress.
struct TrickState {
    Seat leader;
    Seat winner;
    Card winningCard;
    int32_t contested;  // a card of winningSuit followed the card that made it the winning suit
    Suit leadSuit;
    Suit winningSuit;

    void openTrick(Seat seat, Card card) {
        leader = winner = seat;
        winningCard = card;
        contested = false;
        leadSuit = winningSuit = suitOf(card);
    }
    void addToTrick(Seat seat, Card card, Strain trumps) {
        const Suit suit = suitOf(card);
        if (suit == winningSuit) {
            contested = true;
            if (card > winningCard) {
                winner = seat;
                winningCard = card;
            }
        } else if (suit == trumps) {
            contested = false;
            winningSuit = trumps;
            winner = seat;
            winningCard = card;
        }
    }

    bool operator==(const TrickState&) const = default;
};

inline constexpr int kMaxMoves = 13;

// A move list: the card played for each move (the lowest of its group) and the whole group.
struct MoveList {
    std::array<Card, kMaxMoves> moveCards;
    std::array<CardSet, kMaxMoves> moveGroups;
};

// Fields of `width` bits packed from bit 0 up: the field at `index` taken out or put in, the
// fields after it moving down or up one place.
template <typename Word>
constexpr Word removeField(Word fields, int index, int width) {
    const Word before = (Word{1} << index * width) - 1;
    return (fields & before) | (fields >> width & ~before);
}
template <typename Word>
constexpr Word insertField(Word fields, int index, int width, Word value) {
    const Word before = (Word{1} << index * width) - 1;
    return (fields & before) | value << index * width | (fields & ~before) << width;
}

struct Position {
    int32_t trickCount;
    Strain strain;
    int32_t playedCount;
    std::array<Card, kNumCards> playedCards;
    std::array<Seat, kNumCards> playedBy;
    // Before each card played: the cards still to be played (at a trick's first card, those in
    // play for the whole trick), and the card order of the card's suit, which taking the card
    // back restores.
    std::array<CardSet, kNumCards> remainingBefore;
    std::array<uint32_t, kNumCards> rankSeatsBefore;
    std::array<uint64_t, kNumCards> rankOrderBefore;
    CardSet remaining;
    std::array<CardSet, 4> hands;
    ShapeKey shapeKey;
    // Each suit's cards still to be played in order from the highest down: the seats holding
    // them, two bits a card (the play seen in card order, which is all that decides it), and
    // their ranks, four bits a card.
    std::array<uint32_t, 4> rankSeats;
    std::array<uint64_t, 4> rankOrder;

    void loadDeal(const Deal& deal, const PlayRecord& record);

    void playCard(Card card, Seat seat) {
        playedCards[playedCount] = card;
        playedBy[playedCount] = seat;
        remainingBefore[playedCount] = remaining;
        const Suit suit = suitOf(card);
        rankSeatsBefore[playedCount] = rankSeats[suit];
        rankOrderBefore[playedCount] = rankOrder[suit];
        ++playedCount;
        const int above = cardsAbove(card);
        rankSeats[suit] = removeField(rankSeats[suit], above, 2);
        rankOrder[suit] = removeField(rankOrder[suit], above, 4);
        hands[seat] ^= cardBit(card);
        remaining ^= cardBit(card);
        shapeKey -= shapeUnit(seat, suitOf(card));
    }
    void unplayCard() {
        --playedCount;
        const Card card = playedCards[playedCount];
        const Seat seat = playedBy[playedCount];
        hands[seat] ^= cardBit(card);
        remaining = remainingBefore[playedCount];
        shapeKey += shapeUnit(seat, suitOf(card));
        rankSeats[suitOf(card)] = rankSeatsBefore[playedCount];
        rankOrder[suitOf(card)] = rankOrderBefore[playedCount];
    }
    // The suit's cards from the top down to its `count`-th highest card still to be played
    // (none for a count of 0), played cards among them.
    CardSet topCards(Suit suit, int count) const {
        if (count == 0) return 0;
        const auto rank = static_cast<Rank>(rankOrder[suit] >> 4 * (count - 1) & 15);
        return cardsAtOrAbove(makeCard(rank, suit));
    }
    // The seat holding the suit's highest card still to be played (seat 0 when none is left).
    Seat topHolder(Suit suit) const { return static_cast<Seat>(rankSeats[suit] & 3); }
    // The seat holding the suit's card at `place` from the top among those still to be played
    // (0 the highest), or kNoSeat past the last.
    Seat holderAt(Suit suit, int place) const {
        return place < __builtin_popcountll(remaining & suitMask(suit))
                   ? static_cast<Seat>(rankSeats[suit] >> 2 * place & 3)
                   : kNoSeat;
    }
    // Cards of the suit of `card` still to be played and ranked above it.
    int cardsAbove(Card card) const {
        return __builtin_popcountll(remaining & cardsAtOrAbove(card) & ~cardBit(card));
    }
    // Enters `card`, already among the remaining cards, held by `seat`, in the card order.
    void enterInOrder(Card card, Seat seat) {
        const int above = cardsAbove(card);
        rankSeats[suitOf(card)] = insertField(rankSeats[suitOf(card)], above, 2, uint32_t(seat));
        rankOrder[suitOf(card)] =
            insertField(rankOrder[suitOf(card)], above, 4, uint64_t(rankOf(card)));
    }

    // How many cards of the suit the seat holds.
    int length(Seat seat, Suit suit) const {
        return static_cast<int>(shapeKey >> (16 * seat + 4 * suit) & 15);
    }

    // Suits void in one hand, over the four hands.
    int voids() const {
        ShapeKey held = shapeKey | shapeKey >> 1;
        held |= held >> 2;
        return 16 - __builtin_popcountll(held & 0x1111111111111111ULL);
    }

    // Tricks still to be played, the trick in progress counted whole.
    int32_t tricksLeft() const { return trickCount - playedCount / 4; }

    // The cards that were in play when the trick in progress began: they alone separate
    // cards of one hand into different moves.
    CardSet inPlayAtTrickStart() const {
        const int32_t trickStart = playedCount & ~3;
        return trickStart == playedCount ? remaining : remainingBefore[trickStart];
    }

    // Moves of `seat` on lead; returns their number.
    int leadMoves(Seat seat, MoveList& moves) const;
    // Moves of `seat` following to `trick`; returns their number.
    int followMoves(Seat seat, const TrickState& trick, MoveList& moves) const;
};
