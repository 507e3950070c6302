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

// The low bits of the places of the suit's unbroken run of highest cards held by the side of
// `seat`.
uint32_t runPlaces(const Position& position, Suit suit, Seat seat) {
    const int count = __builtin_popcountll(position.remaining & suitMask(suit));
    const uint32_t otherSide = (position.rankSeats[suit] ^ kSeatInEveryPlace[seat]) & kLowBits;
    const int run = __builtin_ctz(otherSide | uint32_t{1} << 2 * count) / 2;
    return ((uint32_t{1} << 2 * run) - 1) & kLowBits;
}

// How many of the suit's cards still to be played `seat` holds in a row, from the `from`-th
// highest down (0: from the highest).
int runOf(const Position& position, Suit suit, Seat seat, int from = 0) {
    const int count = __builtin_popcountll(position.remaining & suitMask(suit));
    if (from >= count) return 0;
    const uint32_t differ = (position.rankSeats[suit] ^ kSeatInEveryPlace[seat]) >> 2 * from;
    const uint32_t otherPlaces = (differ | differ >> 1) & kLowBits;
    return __builtin_ctz(otherPlaces | uint32_t{1} << 2 * (count - from)) / 2;
}

}  // namespace

TopTrumps topTrumps(const Position& position, Strain trumps) {
    const uint32_t seats = position.rankSeats[trumps];
    const Seat holder = static_cast<Seat>(seats & 3);
    const uint32_t run = runPlaces(position, trumps, holder);
    const int tricks = std::max(__builtin_popcount(placesOf(seats, holder, run)),
                                __builtin_popcount(placesOf(seats, partnerOf(holder), run)));
    // The two highest trumps in the two hands of one side take two tricks when either hand
    // holds another trump: that hand plays it, not its top trump, on partner's. Only two bare
    // top trumps may fall together.
    if (tricks == 1 && __builtin_popcount(run) >= 2 &&
        std::max(position.length(holder, trumps), position.length(partnerOf(holder), trumps)) >= 2)
        return {holder, 2};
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
    // Neither hand holds two: the two top trumps split between the hands.
    if (places == 14) places = 2;
    return position.topCards(trumps, places);
}

int trumpsOverHonours(const Position& position, Strain trumps, Seat side, int needed) {
    const uint32_t seats = position.rankSeats[trumps];
    const int count = __builtin_popcountll(position.remaining & suitMask(trumps));
    int fewest = 0;
    for (const Seat hand : {side, partnerOf(side)}) {
        int left = position.length(hand, trumps);
        if (left < needed) continue;
        // The hand's trumps among the highest, less the other side's: a margin that grows
        // by at most the hand's trumps still below.
        int margin = 0;
        for (int place = 0; place < count && margin + left >= needed; ++place) {
            const Seat holder = static_cast<Seat>(seats >> 2 * place & 3);
            if (holder == hand) {
                --left;
                if (++margin < needed) continue;
                if (fewest == 0 || place + 1 < fewest) fewest = place + 1;
                break;
            }
            if (sideOf(holder) != sideOf(side)) --margin;
        }
    }
    return fewest;
}

int honourBehindTopTrumps(const Position& position, Strain trumps, Seat side, Seat leader) {
    const Seat over = position.topHolder(trumps);
    const Seat hand = nextSeat(over);
    if (sideOf(hand) != sideOf(side) || hand == leader) return 0;
    const int run = runOf(position, trumps, over);
    if (position.holderAt(trumps, run) != hand || position.length(hand, trumps) <= run) return 0;
    return run + 1;
}

bool defendersHoldEveryLedSuit(const Position& position, Seat leader, CardSet& cards) {
    CardSet tops = 0;
    for (Suit suit = 0; suit < 4; ++suit) {
        if (position.length(leader, suit) == 0) continue;
        if (sideOf(position.topHolder(suit)) == sideOf(leader))
            return false;
        tops |= position.topCards(suit, 1);
    }
    cards |= tops;
    return true;
}

namespace {

// How many rounds of each suit every opponent of the side on lead holding trumps follows; 13
// where no opponent can ruff.
std::array<int, 4> unruffedRounds(const Position& position, Strain trumps, Seat leader) {
    std::array<int, 4> rounds{13, 13, 13, 13};
    if (trumps == kNoTrumps) return rounds;
    for (const Seat opponent : {nextSeat(leader), nextSeat(partnerOf(leader))})
        if (position.length(opponent, trumps) > 0)
            for (Suit suit = 0; suit < 4; ++suit)
                if (suit != trumps)
                    rounds[suit] = std::min(rounds[suit], position.length(opponent, suit));
    return rounds;
}

int longestOther(const Position& position, Seat seat, Suit suit) {
    return std::max({position.length(nextSeat(seat), suit), position.length(partnerOf(seat), suit),
                     position.length(nextSeat(partnerOf(seat)), suit)});
}

// The cashing of one suit by `seat` of the side on lead, on lead itself.
SuitCash cashSuit(const Position& position, const std::array<int, 4>& unruffed, Seat seat,
                  Suit suit) {
    // A hand heads a run only in a suit whose highest card it holds; most suits it does not.
    if (position.topHolder(suit) != seat) return {};
    const int run = runOf(position, suit, seat);
    if (run == 0) return {};
    const int length = position.length(seat, suit);
    const int rounds = run >= longestOther(position, seat, suit) ? length : run;
    return {std::min(rounds, unruffed[suit]), run};
}

// The rounds of `suit` partner of `leader` wins when the leader leads low at once, and the
// places from the top down to the last card of partner's they use.
struct LowLeadTransfer {
    int tricks = 0;
    int places = 0;
};

// A leader holding only cards of its side's run of highest cards in the suit leads its highest,
// and partner overtakes with a higher one and cashes the whole suit: partner's i-th highest
// card lies above the leader's i-th highest for every card of the leader's (which unblocks,
// highest first), and above every opponent's card for as many rounds as the longer opponent
// follows. Fixing the suit's places down to the lowest card so compared fixes the count.
LowLeadTransfer overtakingTransfer(const Position& position, Seat leader, Suit suit) {
    const Seat partner = partnerOf(leader);
    const int leaderLength = position.length(leader, suit);
    const int partnerLength = position.length(partner, suit);
    const int opponents = std::max(position.length(nextSeat(leader), suit),
                                   position.length(nextSeat(partner), suit));
    if (partnerLength < std::max(leaderLength, opponents)) return {};
    const uint32_t seats = position.rankSeats[suit];
    const int count = __builtin_popcountll(position.remaining & suitMask(suit));
    int own = 0, partners = 0;
    for (int place = 0; place < count; ++place) {
        if (own == leaderLength && partners >= std::max(leaderLength, opponents))
            return {partnerLength, place};
        const Seat holder = static_cast<Seat>(seats >> 2 * place & 3);
        if (holder == partner)
            ++partners;
        else if (holder == leader ? ++own > partners : partners < opponents)
            return {};
    }
    return {partnerLength, count};
}

LowLeadTransfer lowLeadTransfer(const Position& position, Seat leader, Suit suit) {
    const uint32_t seats = position.rankSeats[suit];
    const uint32_t sidePlaces = runPlaces(position, suit, leader);
    const int leaderHigh = __builtin_popcount(placesOf(seats, leader, sidePlaces));
    const int leaderLow = position.length(leader, suit) - leaderHigh;
    uint32_t partnerHigh = placesOf(seats, partnerOf(leader), sidePlaces);
    if (leaderLow == 0 && leaderHigh > 0) return overtakingTransfer(position, leader, suit);
    if (leaderLow == 0 || partnerHigh == 0) return {};
    // Once out of low cards, a leader still holding high ones would have to play one.
    const int count = __builtin_popcount(partnerHigh);
    const int rounds = leaderHigh == 0 ? count : std::min(count, leaderLow);
    for (int i = 1; i < rounds; ++i) partnerHigh &= partnerHigh - 1;
    return {rounds, __builtin_ctz(partnerHigh) / 2 + 1};
}

// A leader holding low cards under its high ones in the suit, whose partner holds a single card
// of the side's run of highest cards and a lower one, leads low to partner's high card;
// partner, after cashing its own winners, returns its lower card to the leader's high cards,
// which then win a round each: partner's other cards of the suit all lie below the run. When
// by then partner and the opponents are out of the suit, the leader's low cards win too. The
// count rests on the run and the opponent's card that ends it.
LowLeadTransfer roundTripTransfer(const Position& position, Seat leader, Suit suit) {
    const Seat partner = partnerOf(leader);
    const uint32_t seats = position.rankSeats[suit];
    const uint32_t sidePlaces = runPlaces(position, suit, leader);
    const int leaderHigh = __builtin_popcount(placesOf(seats, leader, sidePlaces));
    if (leaderHigh == 0 || position.length(leader, suit) == leaderHigh ||
        __builtin_popcount(placesOf(seats, partner, sidePlaces)) != 1 ||
        position.length(partner, suit) < 2)
        return {};
    const int count = __builtin_popcountll(position.remaining & suitMask(suit));
    const int rounds = 1 + leaderHigh;
    const bool wholeSuit = std::max({position.length(partner, suit),
                                     position.length(nextSeat(leader), suit),
                                     position.length(nextSeat(partner), suit)}) <= rounds;
    return {wholeSuit ? position.length(leader, suit) : rounds,
            std::min(count, __builtin_popcount(sidePlaces) + 1)};
}

// ORs into `cards` the fewest runs of `suits` whose tricks reach `needed`, the suits adding
// up in any order: when one suit gives every trick still needed, the one fixing the fewest
// cards does, fixing only the rounds cashed; otherwise the suit giving the most tricks for
// the cards it fixes goes first. Answers whether the suits reach `needed` at all.
bool fewestCardsFor(const Position& position, std::array<SuitCash, 4> suits, int needed,
                    CardSet& cards) {
    if (suits[0].tricks + suits[1].tricks + suits[2].tricks + suits[3].tricks < needed)
        return false;
    const auto fixedFor = [&](Suit suit, int rounds) { return std::min(rounds, suits[suit].run); };
    CardSet used = 0;
    while (needed > 0) {
        Suit best = -1;
        for (Suit suit = 0; suit < 4; ++suit)
            if (suits[suit].tricks >= needed &&
                (best < 0 || fixedFor(suit, needed) < fixedFor(best, needed)))
                best = suit;
        if (best >= 0) {
            used |= position.topCards(best, fixedFor(best, needed));
            break;
        }
        for (Suit suit = 0; suit < 4; ++suit)
            if (suits[suit].tricks > 0 &&
                (best < 0 || suits[suit].tricks * suits[best].run >
                                 suits[best].tricks * suits[suit].run))
                best = suit;
        needed -= suits[best].tricks;
        used |= position.topCards(best, suits[best].run);
        suits[best] = {};
    }
    cards |= used;
    return true;
}

// Partner or the leader, out of the suit led, discards a side card while one is left; after
// that a forced ruff still takes the trick, but then that hand has the lead: no count passes
// a hand's side cards plus one.
bool forcedRuffsAllow(const Position& position, Strain trumps, Seat leader, int32_t target) {
    if (trumps == kNoTrumps) return true;
    for (const Seat seat : {leader, partnerOf(leader)}) {
        if (position.length(seat, trumps) == 0) continue;
        int sideCards = 0;
        for (Suit suit = 0; suit < 4; ++suit)
            if (suit != trumps) sideCards += position.length(seat, suit);
        if (sideCards + 1 < target) return false;
    }
    return true;
}

}  // namespace

OwnCashing ownCashing(const Position& position, Strain trumps, Seat leader) {
    OwnCashing own;
    own.unruffed = unruffedRounds(position, trumps, leader);
    for (Suit suit = 0; suit < 4; ++suit) {
        own.suits[suit] = cashSuit(position, own.unruffed, leader, suit);
        own.total += own.suits[suit].tricks;
    }
    return own;
}

int cashingBound(const Position& position, Seat leader) {
    int bound = 0;
    // An empty suit's holder bits read as seat 0, but both its lengths are 0.
    for (Suit suit = 0; suit < 4; ++suit)
        if (sideOf(position.topHolder(suit)) == sideOf(leader))
            bound += std::max(position.length(leader, suit),
                              position.length(partnerOf(leader), suit));
    return bound;
}

bool cashesOwnWinners(const Position& position, Strain trumps, Seat leader,
                      const OwnCashing& own, int32_t target, CardSet& cards) {
    // The leader plays its highest card of a suit while it is the suit's highest still to be
    // played: it wins, everyone else follows low or discards, and the leader keeps the lead,
    // so its suits add up. Cashing one suit never spoils another's count: discards only
    // shorten other hands, and an opponent with trumps still follows every round counted.
    return own.total >= target && forcedRuffsAllow(position, trumps, leader, target) &&
           fewestCardsFor(position, own.suits, target, cards);
}

bool cashesBeforeTopTrumps(const Position& position, Strain trumps, Seat leader,
                           const OwnCashing& own, const TopTrumps& top, int32_t target,
                           CardSet& cards) {
    if (sideOf(top.holder) != sideOf(leader)) return false;
    std::array<SuitCash, 4> sides = own.suits;
    const int sideTotal = own.total - sides[trumps].tricks;
    sides[trumps] = {};
    const int trumpTricks = std::min<int>(top.tricks, target);
    const int sideTricks = target - trumpTricks;
    const Seat partner = partnerOf(leader);
    if (sideTricks == 0 || sideTotal < sideTricks ||
        position.length(partner, trumps) + sideTricks > position.tricksLeft())
        return false;
    fewestCardsFor(position, sides, sideTricks, cards);
    cards |= topTrumpProof(position, trumps, top, trumpTricks);
    return true;
}

bool defenderCashesAfterAnyLead(const Position& position, Strain trumps, Seat leader,
                                int32_t needed, CardSet& cards) {
    Seat defender = kNoSeat;
    for (Suit suit = 0; suit < 4; ++suit) {
        if (position.length(leader, suit) == 0) continue;
        const Seat top = position.topHolder(suit);
        if (sideOf(top) == sideOf(leader) || (defender != kNoSeat && top != defender))
            return false;
        defender = top;
    }
    if (defender == kNoSeat) return false;
    const OwnCashing own = ownCashing(position, trumps, defender);
    CardSet proof = 0;
    for (Suit led = 0; led < 4; ++led) {
        if (position.length(leader, led) == 0) continue;
        OwnCashing after = own;
        after.total -= after.suits[led].tricks;
        after.suits[led] = {};
        if (!cashesOwnWinners(position, trumps, defender, after, needed - 1, proof)) return false;
        proof |= position.topCards(led, 1);
    }
    cards |= proof;
    return true;
}

bool shortOfEveryTrick(const Position& position, Seat side, CardSet& cards) {
    const Seat partner = partnerOf(side);
    const int tricks = position.tricksLeft();
    std::array<int, 4> longer{};
    std::array<Seat, 4> header{};
    int asOwn = 0;
    unsigned theirs = 0;  // one bit for each suit the other side heads
    for (Suit suit = 0; suit < 4; ++suit) {
        longer[suit] = std::max(position.length(side, suit), position.length(partner, suit));
        if (longer[suit] == 0) continue;
        asOwn += longer[suit];
        header[suit] = position.topHolder(suit);
        if (sideOf(header[suit]) != sideOf(side)) theirs |= 1u << suit;
    }
    // The count with the suits of `suits` counted as the other side's, the rest as the side's.
    const auto count = [&](unsigned suits) {
        int total = asOwn;
        std::array<int, 4> headed{};
        for (Suit suit = 0; suit < 4; ++suit)
            if (suits >> suit & 1) {
                total -= longer[suit];
                ++headed[header[suit]];
            }
        return total + std::max(0, *std::max_element(headed.begin(), headed.end()) - 1);
    };
    unsigned best = theirs;
    if (count(best) >= tricks) return false;
    for (unsigned suits = 0; suits < theirs; ++suits)
        if ((suits & ~theirs) == 0 && __builtin_popcount(suits) < __builtin_popcount(best) &&
            count(suits) < tricks)
            best = suits;
    for (Suit suit = 0; suit < 4; ++suit)
        if (best >> suit & 1) cards |= position.topCards(suit, 1);
    return true;
}

bool cashesThroughPartner(const Position& position, Strain trumps, Seat leader,
                          const OwnCashing& own, int32_t target, CardSet& cards) {
    if (!forcedRuffsAllow(position, trumps, leader, target)) return false;
    // The leader cashes its winners in every other suit, then one suit takes the lead to
    // partner, who cashes that suit and its own winners in the suits the leader has none in.
    // Every trick is still the side's. The count plays exactly `target` tricks, one card of
    // partner's in each: it keeps the cards it plays in the transfer suit and in its own suits,
    // and follows to the leader's rounds with the others, of the leader's suits where it holds
    // them, discarding where it does not; it holds a card for every trick, so it never has to
    // part with one it keeps. Under the leader's run of the transfer suit partner plays its lowest
    // cards of the suit, and those it has left take the tricks counted for it there.
    const Seat partner = partnerOf(leader);
    const std::array<int, 4>& unruffed = own.unruffed;
    std::array<SuitCash, 4> kept{};
    for (Suit suit = 0; suit < 4; ++suit)
        kept[suit] = own.suits[suit].tricks > 0 ? own.suits[suit]
                                                : cashSuit(position, unruffed, partner, suit);
    const int keptTotal = kept[0].tricks + kept[1].tricks + kept[2].tricks + kept[3].tricks;
    Suit transfer = -1;
    int best = 0, transferTricks = 0, transferPlaces = 0;
    const auto consider = [&](Suit suit, int tricks, int places) {
        tricks = std::min(tricks, unruffed[suit]);
        const int total = keptTotal - kept[suit].tricks + tricks;
        if (tricks > 0 && (total > best || (total == best && places < transferPlaces))) {
            transfer = suit;
            best = total;
            transferTricks = tricks;
            transferPlaces = places;
        }
    };
    for (Suit suit = 0; suit < 4; ++suit) {
        // Every transfer below takes no more rounds than the longer of the two hands holds
        // cards of the suit, nor more than the opponents holding trumps follow: a suit that
        // cannot bring the total to the target is passed over, as it could be the transfer
        // only of a count that fails.
        const int partnerLength = position.length(partner, suit);
        const int most = std::min(unruffed[suit], std::max(position.length(leader, suit),
                                                           partnerLength));
        if (keptTotal - kept[suit].tricks + most < target) continue;
        // The leader cashes its run, then leads a spare card to partner's run just below it.
        // Partner follows to the leader's rounds with its lowest cards, those of its run once
        // out of the others: then every card it has left belongs to its run.
        const int before = own.suits[suit].run;
        if (position.length(leader, suit) > before && partnerLength > before) {
            const int run = runOf(position, suit, partner, before);
            if (run > 0) {
                const int others = std::max(position.length(leader, suit),
                                            longestOther(position, partner, suit));
                const int partnerRounds = before + run >= others
                                              ? partnerLength - before
                                              : std::min(run, partnerLength - before);
                consider(suit, before + partnerRounds, before + run);
            }
        }
        // Or it leads low at once to partner's cards above every opponent's card of the suit,
        // keeping its own higher cards: each round partner leads the next of them and the
        // leader follows low, or discards once out of the suit.
        const LowLeadTransfer low = lowLeadTransfer(position, leader, suit);
        consider(suit, low.tricks, low.places);
        // Or partner, once it has cashed its own winners, returns the suit to the leader's.
        const LowLeadTransfer roundTrip = roundTripTransfer(position, leader, suit);
        consider(suit, roundTrip.tricks, roundTrip.places);
    }
    if (transfer < 0 || best < target) return false;
    kept[transfer] = {};
    fewestCardsFor(position, kept, target - transferTricks, cards);
    cards |= position.topCards(transfer, transferPlaces);
    return true;
}
