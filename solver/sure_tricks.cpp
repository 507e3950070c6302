#include "solver/sure_tricks.h"

#include <algorithm>
#include <array>

namespace {

// Every seat's two-bit code in each of a suit's thirteen places.
constexpr std::array<uint32_t, 4> kSeatInEveryPlace = {0, 0x1555555, 0x2AAAAAA, 0x3FFFFFF};
// A place's low bit is its seat's side.
constexpr uint32_t kLowBits = kSeatInEveryPlace[1];

// One low bit for every place of the suit's card order that `seat` holds, within `places`.
uint32_t placesOf(uint32_t seats, Seat seat, uint32_t places) {
    const uint32_t differ = seats ^ kSeatInEveryPlace[seat];
    return ~(differ | differ >> 1) & kLowBits & places;
}

// The low bits of the places of the holder's side's unbroken run of top trumps.
uint32_t runPlaces(const Position& position, Strain trumps, Seat holder) {
    const int count = __builtin_popcountll(position.remaining & suitMask(trumps));
    const uint32_t otherSide = (position.rankSeats[trumps] ^ kSeatInEveryPlace[holder]) & kLowBits;
    const int run = __builtin_ctz(otherSide | uint32_t{1} << 2 * count) / 2;
    return ((uint32_t{1} << 2 * run) - 1) & kLowBits;
}

}  // namespace

TopTrumps topTrumps(const Position& position, Strain trumps) {
    const uint32_t seats = position.rankSeats[trumps];
    const Seat holder = static_cast<Seat>(seats & 3);
    const uint32_t run = runPlaces(position, trumps, holder);
    const int tricks = std::max(__builtin_popcount(placesOf(seats, holder, run)),
                                __builtin_popcount(placesOf(seats, partnerOf(holder), run)));
    return {holder, tricks};
}

CardSet topTrumpProof(const Position& position, Strain trumps, const TopTrumps& top,
                      int needed) {
    const Seat other = nextSeat(top.holder);
    if (position.length(other, trumps) + position.length(partnerOf(other), trumps) == 0)
        return 0;
    const uint32_t seats = position.rankSeats[trumps];
    const uint32_t run = runPlaces(position, trumps, top.holder);
    // The hand whose needed-th card of the run lies highest fixes the fewest cards.
    int places = 14;
    for (const Seat seat : {top.holder, partnerOf(top.holder)}) {
        uint32_t held = placesOf(seats, seat, run);
        if (__builtin_popcount(held) < needed) continue;
        for (int i = 1; i < needed; ++i) held &= held - 1;
        places = std::min(places, __builtin_ctz(held) / 2 + 1);
    }
    return position.topCards(trumps, places);
}

bool defendersHoldEveryLedSuit(const Position& position, Seat leader, CardSet& cards) {
    CardSet tops = 0;
    for (Suit suit = 0; suit < 4; ++suit) {
        if (position.length(leader, suit) == 0) continue;
        if (sideOf(static_cast<Seat>(position.rankSeats[suit] & 3)) == sideOf(leader))
            return false;
        tops |= position.topCards(suit, 1);
    }
    cards |= tops;
    return true;
}
