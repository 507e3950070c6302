#include "solver/cutoffs.h"

namespace {

// A key's fields: the cards in bits 0..51, a card or seat in bits 52..57, then the place in
// the trick, the seat to play and whether it is void in the suit led.
constexpr int kDetailShift = kNumCards;
constexpr int kPlaceShift = kDetailShift + 6;
constexpr int kSeatShift = kPlaceShift + 2;
constexpr int kVoidShift = kSeatShift + 2;
static_assert(kVoidShift < 64);

CutoffKey keyOf(CardSet cards, int detail, int place, Seat seat, bool isVoid) {
    return cards | CutoffKey(detail) << kDetailShift | CutoffKey(place) << kPlaceShift |
           CutoffKey(seat) << kSeatShift | CutoffKey(isVoid) << kVoidShift;
}

}  // namespace

CutoffKey leadCutoffKey(const Position& position, Seat seat) {
    return keyOf(position.hands[seat], 0, 0, seat, false);
}

CutoffKey followCutoffKey(const Position& position, Seat seat, const TrickState& trick,
                          Strain trumps) {
    const int place = position.playedCount % 4;
    const CardSet led = suitMask(trick.leadSuit);
    if (position.hands[seat] & led)
        return keyOf(position.inPlayAtTrickStart() & led, trick.winningCard, place, seat, false);
    const int winner = trumps == kNoTrumps ? trick.winner : trick.winningCard;
    return keyOf(position.hands[seat], winner, place, seat, true);
}

void CutoffMemory::remember(CutoffKey key, Card card) {
    if (slots_.empty()) slots_.assign(std::size_t{1} << kIndexBits, 0);
    const uint64_t hash = mix(key);
    slots_[hash >> (64 - kIndexBits)] = checkOf(hash) << kCardBits | static_cast<uint32_t>(card + 1);
}

void CutoffMemory::clear() { slots_.assign(slots_.size(), 0); }
