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

int quickTricks(const Position& position, Strain trumps, Seat leader, int32_t target,
                CardSet& cards) {
    // The leader plays its highest card of a suit while it is the suit's highest still to be
    // played: it wins, everyone else follows low or discards, and the leader keeps the lead,
    // so its suits add up. Cashing one suit never spoils another's count: discards only
    // shorten other hands, and an opponent with trumps still follows every round counted.
    // Leading low to partner's winners ends the count, since the lead stays with partner.
    const Seat partner = partnerOf(leader);
    const Seat left = nextSeat(leader), right = partnerOf(left);
    const bool trumpContract = trumps != kNoTrumps;
    const auto ruffLimit = [&](Suit suit, int rounds) {
        if (suit == trumps) return rounds;
        for (const Seat opponent : {left, right})
            if (trumpContract && position.length(opponent, trumps) > 0)
                rounds = std::min(rounds, position.length(opponent, suit));
        return rounds;
    };
    std::array<int, 4> own{}, runs{};
    int transferTricks = 0, transferRun = 0;
    Suit transferSuit = -1;
    for (Suit suit = 0; suit < 4; ++suit) {
        const int length = position.length(leader, suit);
        if (length == 0) continue;
        const int others = std::max({position.length(partner, suit),
                                     position.length(left, suit), position.length(right, suit)});
        runs[suit] = position.topRun(suit, leader);
        if (runs[suit] > 0) {
            own[suit] = ruffLimit(suit, runs[suit] >= others ? length : runs[suit]);
            continue;
        }
        const int partnerRun = position.topRun(suit, partner);
        const int tricks = ruffLimit(suit, partnerRun);
        if (tricks > transferTricks) {
            transferTricks = tricks;
            transferRun = partnerRun;
            transferSuit = suit;
        }
    }
    // A hand of the side out of the suit led discards a side card while one is left; after
    // that a forced ruff still takes the trick, but then that hand has the lead.
    int limit = target;
    if (trumpContract)
        for (const Seat seat : {leader, partner}) {
            if (position.length(seat, trumps) == 0) continue;
            int sideCards = 0;
            for (Suit suit = 0; suit < 4; ++suit)
                if (suit != trumps) sideCards += position.length(seat, suit);
            limit = std::min(limit, sideCards + 1);
        }
    // Each suit fixes only the cards of the rounds it is cashed for: when one suit can give
    // every trick still needed, the one fixing the fewest cards does; otherwise the suit
    // giving the most tricks for the cards it fixes goes first.
    const auto fixedFor = [&](Suit suit, int rounds) { return std::min(rounds, runs[suit]); };
    int total = 0;
    CardSet used = 0;
    while (total < limit) {
        const int needed = limit - total;
        Suit best = -1;
        for (Suit suit = 0; suit < 4; ++suit)
            if (own[suit] >= needed &&
                (best < 0 || fixedFor(suit, needed) < fixedFor(best, needed)))
                best = suit;
        if (best >= 0) {
            used |= position.topCards(best, fixedFor(best, needed));
            total = limit;
            break;
        }
        for (Suit suit = 0; suit < 4; ++suit)
            if (own[suit] > 0 && (best < 0 || own[suit] * runs[best] > own[best] * runs[suit]))
                best = suit;
        if (best < 0) break;
        total += own[best];
        used |= position.topCards(best, runs[best]);
        own[best] = 0;
    }
    if (total < limit && transferSuit >= 0) {
        const int rounds = std::min(transferTricks, limit - total);
        total += rounds;
        used |= position.topCards(transferSuit, std::min(rounds, transferRun));
    }
    cards |= used;
    return std::min(total, limit);
}
