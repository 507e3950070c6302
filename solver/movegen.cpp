#include "solver/position.h"

namespace {

// The groups of one suit of a hand, lowest group first.
struct SuitGroups {
    int count = 0;
    std::array<Card, kMaxMoves> cards;      // lowest card of each group
    std::array<CardSet, kMaxMoves> groups;  // all cards of each group
};

// Splits `holding` (cards of one suit) into runs that no other card in the links separates.
// The leader judges neighbours on `up`, a follower on `down`; for linked cards they agree.
template <bool Lead>
SuitGroups buildGroups(CardSet holding, const RankLinks& links) {
    SuitGroups result;
    Card previous = -1;
    while (holding) {
        const CardSet bit = holding & (~holding + 1);
        holding ^= bit;
        const Card card = singleCard(bit);
        const bool joins =
            previous >= 0 && (Lead ? links.up[previous] == card : links.down[card] == previous);
        if (joins) {
            result.groups[result.count - 1] |= bit;
        } else {
            result.cards[result.count] = card;
            result.groups[result.count] = bit;
            ++result.count;
        }
        previous = card;
    }
    return result;
}

struct MoveWriter {
    MoveList& moves;
    int count = 0;
    void emit(const SuitGroups& suit, int group) {
        moves.moveCards[count] = suit.cards[group];
        moves.moveGroups[count] = suit.groups[group];
        ++count;
    }
    // Groups from..to of the suit, both included, ascending.
    void emitRange(const SuitGroups& suit, int from, int to) {
        for (int group = from; group <= to; ++group) emit(suit, group);
    }
};

}  // namespace

int Position::leadMoves(Seat seat, const RankLinks& links, MoveList& moves) const {
    std::array<SuitGroups, 4> suits;
    for (Suit suit = 0; suit < 4; ++suit)
        suits[suit] = buildGroups<true>(hands[seat] & suitMask(suit), links);
    MoveWriter writer{moves};
    for (const SuitGroups& suit : suits)
        if (suit.count >= 1) writer.emit(suit, suit.count - 1);
    for (const SuitGroups& suit : suits)
        if (suit.count >= 2) writer.emit(suit, 0);
    for (const SuitGroups& suit : suits) writer.emitRange(suit, 1, suit.count - 2);
    return writer.count;
}

int Position::followMoves(Seat seat, const TrickState& trick, const RankLinks& links,
                          MoveList& moves) const {
    MoveWriter writer{moves};
    const CardSet led = hands[seat] & suitMask(trick.leadSuit);
    if (led) {
        const SuitGroups suit = buildGroups<false>(led, links);
        writer.emit(suit, suit.count - 1);
        if (suit.count >= 2) writer.emit(suit, 0);
        for (int group = suit.count - 2; group >= 1; --group) writer.emit(suit, group);
        return writer.count;
    }
    std::array<SuitGroups, 4> suits;
    for (Suit suit = 0; suit < 4; ++suit)
        suits[suit] = buildGroups<false>(hands[seat] & suitMask(suit), links);
    const bool hasTrumpSuit = strain != kNoTrumps;
    if (hasTrumpSuit && suits[strain].count >= 1) writer.emit(suits[strain], 0);
    for (Suit suit = 0; suit < 4; ++suit)
        if (suit != strain && suits[suit].count >= 1) writer.emit(suits[suit], 0);
    if (hasTrumpSuit) writer.emitRange(suits[strain], 1, suits[strain].count - 1);
    for (Suit suit = 0; suit < 4; ++suit)
        if (suit != strain) writer.emitRange(suits[suit], 1, suits[suit].count - 1);
    return writer.count;
}

int Solver::rootMoves(MoveList& moves, Seat& seat) const {
    seat = seatToPlay;
    if (position.playedCount % 4 == 0) return position.leadMoves(seat, links, moves);
    return position.followMoves(seat, trick, links, moves);
}
