#include "solver/position.h"

namespace {

// A group of a hand is a run of its cards in one suit that no other card in play at the start
// of the trick lies between; a move plays the group's lowest card. The groups of all four
// suits come from one set, the lowest card of each group: a held card is one unless the next
// card in play below it in its suit is held too. Shifting a card set by four steps each card
// one rank within its suit, so the four suits are scanned at once.

// The cards of `from` and those reached upwards from them through cards of `through` alone.
constexpr CardSet fillUpThrough(CardSet from, CardSet through) {
    from |= through & from << 4;
    through &= through << 4;
    from |= through & from << 8;
    through &= through << 8;
    from |= through & from << 16;
    through &= through << 16;
    return from | (through & from << 32);
}

// The lowest card of each group of `hand` (any suits), given the cards in play.
constexpr CardSet groupLows(CardSet hand, CardSet inPlay) {
    return hand & ~(fillUpThrough(hand, ~inPlay) << 4);
}

constexpr CardSet highestBit(CardSet set) { return CardSet{1} << highestCard(set); }

struct MoveWriter {
    MoveList& moves;
    int count = 0;
    // The move of the group whose lowest card is `low`, a card of `lows` (one suit's lowest
    // cards of groups) and of `held` (the hand's cards of that suit): the held cards from `low`
    // up to the next group's lowest card.
    void emit(CardSet held, CardSet lows, CardSet low) {
        const CardSet next = lowestBit(lows & ~((low << 1) - 1));
        moves.moveCards[count] = __builtin_ctzll(low);
        moves.moveGroups[count] = held & ~(low - 1) & (next - 1);
        ++count;
    }
    // Every group of the suit whose lowest card is in `from`, ascending.
    void emitAscending(CardSet held, CardSet lows, CardSet from) {
        for (; from; from &= from - 1) emit(held, lows, lowestBit(from));
    }
};

}  // namespace

int Position::leadMoves(Seat seat, MoveList& moves) const {
    const CardSet hand = hands[seat];
    const CardSet lows = groupLows(hand, remaining);
    MoveWriter writer{moves};
    for (Suit suit = 0; suit < 4; ++suit)
        if (const CardSet suitLows = lows & suitMask(suit))
            writer.emit(hand & suitMask(suit), suitLows, highestBit(suitLows));
    for (Suit suit = 0; suit < 4; ++suit) {
        const CardSet suitLows = lows & suitMask(suit);
        if (suitLows & (suitLows - 1))
            writer.emit(hand & suitMask(suit), suitLows, lowestBit(suitLows));
    }
    for (Suit suit = 0; suit < 4; ++suit) {
        const CardSet suitLows = lows & suitMask(suit);
        if (!(suitLows & (suitLows - 1))) continue;
        const CardSet middle = suitLows & (suitLows - 1) & ~highestBit(suitLows);
        writer.emitAscending(hand & suitMask(suit), suitLows, middle);
    }
    return writer.count;
}

int Position::followMoves(Seat seat, const TrickState& trick, MoveList& moves) const {
    MoveWriter writer{moves};
    const CardSet hand = hands[seat];
    const CardSet inPlay = inPlayAtTrickStart();
    if (const CardSet held = hand & suitMask(trick.leadSuit)) {
        // The highest group, the lowest, then the others from the highest down.
        const CardSet lows = groupLows(held, inPlay);
        CardSet above = highestBit(lows);
        writer.emit(held, lows, above);
        if (lows == above) return writer.count;
        writer.emit(held, lows, lowestBit(lows));
        for (CardSet middle = lows & (lows - 1) & ~above; middle; middle ^= above) {
            const CardSet low = highestBit(middle);
            moves.moveCards[writer.count] = __builtin_ctzll(low);
            moves.moveGroups[writer.count] = held & ~(low - 1) & (above - 1);
            ++writer.count;
            above = low;
        }
        return writer.count;
    }
    // Void: the lowest group of each suit, trumps first, then the other groups ascending,
    // trumps first.
    const CardSet lows = groupLows(hand, inPlay);
    const bool hasTrumpSuit = strain != kNoTrumps;
    const CardSet trumpLows = hasTrumpSuit ? lows & suitMask(strain) : 0;
    const CardSet trumpsHeld = hasTrumpSuit ? hand & suitMask(strain) : 0;
    if (trumpLows) writer.emit(trumpsHeld, trumpLows, lowestBit(trumpLows));
    for (Suit suit = 0; suit < 4; ++suit)
        if (const CardSet suitLows = lows & suitMask(suit); suit != strain && suitLows)
            writer.emit(hand & suitMask(suit), suitLows, lowestBit(suitLows));
    writer.emitAscending(trumpsHeld, trumpLows, trumpLows & (trumpLows - 1));
    for (Suit suit = 0; suit < 4; ++suit) {
        const CardSet suitLows = lows & suitMask(suit);
        if (suit != strain) writer.emitAscending(hand & suitMask(suit), suitLows, suitLows & (suitLows - 1));
    }
    return writer.count;
}
