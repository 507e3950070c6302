/*
 * Checks what Dealer deals and what it refuses: complete decks, the expected spread of points and
 * suit lengths, repeatable sequences, fixed cards kept in place and impossible ones rejected, with
 * DealRandom's range tested beside it. The distribution test tallies many deals, works out exact
 * probabilities by counting combinations, and passes both to chiSquare, whose statistic is held
 * against looseBound for the degrees it reports. Every generator starts from a literal seed, so a
 * statistical result does not vary from run to run.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "model/dealer.h"
#include "model/notation.h"

namespace {

// Bits 0 to 51, one for each card. The one must be a CardSet before the shift, since 52 places
// would overflow a plain int.
constexpr CardSet kDeck = (CardSet{1} << kNumCards) - 1;

CardSet handCards(const std::string& text) {
    CardSet cards = 0;
    for (const Card card : parseHand(text)) cards |= cardBit(card);
    return cards;
}

void expectFullDeal(const Hands& hands) {
    CardSet all = 0;
    for (Seat seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(std::popcount(hands[seat]), 13) << "seat " << seat;
        // Tested before the hand joins the union, so a card dealt twice is reported at the later
        // seat holding it.
        EXPECT_EQ(all & hands[seat], 0u) << "seat " << seat;
        all |= hands[seat];
    }
    // Four separate hands of 13 already make 52 cards; this also catches a bit beyond the last
    // card.
    EXPECT_EQ(all, kDeck);
}

double binomial(int n, int k) {
    // An impossible choice counts as 0. exactHcp relies on this when the honours alone come to
    // more than 13 cards and k turns negative.
    if (k < 0 || k > n) return 0;
    // lgamma(n + 1) is the logarithm of n!, so the result is a close double and not an exact
    // integer.
    return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0));
}

// Pearson's statistic of observed counts against expected probabilities, neighbouring bins
// joined until each expects at least 20; returns the statistic and sets the degrees of freedom.
double chiSquare(const std::vector<int>& observed, const std::vector<double>& probability,
                 int total, int& degrees) {
    double statistic = 0, expected = 0, counted = 0;
    // Starting at -1 leaves the number of groups less one: the counts share a fixed total, so the
    // last follows from the others.
    degrees = -1;
    for (size_t i = 0; i < observed.size(); ++i) {
        expected += probability[i] * total;
        counted += observed[i];
        // The last bin closes the final group whatever it expects, so the counts in the tail still
        // enter the statistic.
        if (expected >= 20 || i + 1 == observed.size()) {
            statistic += (counted - expected) * (counted - expected) / expected;
            ++degrees;
            expected = counted = 0;
        }
    }
    return statistic;
}

// Exact chance of each high-card point count (0..40) in 13 cards from a full deck: the
// honours chosen by rank, the rest from the 36 other cards.
std::vector<double> exactHcp() {
    std::vector<double> p(41, 0);
    // The four counters are the aces, kings, queens and jacks held. Totals of 38 to 40 would need
    // at least 14 honours, so their last factor is 0 and those entries stay 0.
    for (int a = 0; a <= 4; ++a)
        for (int k = 0; k <= 4; ++k)
            for (int q = 0; q <= 4; ++q)
                for (int j = 0; j <= 4; ++j)
                    p[4 * a + 3 * k + 2 * q + j] += binomial(4, a) * binomial(4, k) *
                                                    binomial(4, q) * binomial(4, j) *
                                                    binomial(36, 13 - a - k - q - j);
    for (double& x : p) x /= binomial(52, 13);
    return p;
}

// A bound the statistic passes by a wide margin when the deals are uniform (the 99.99th
// percentile is below it for these degrees of freedom), and a biased dealer fails.
double looseBound(int degrees) { return degrees + 6 * std::sqrt(2.0 * degrees) + 10; }

TEST(Dealer, DistributionsOfEverySeatMatchTheExactOnes) {
    constexpr int kDeals = 100000;
    Dealer dealer(20261225);
    std::array<std::vector<int>, 4> hcp, spades, clubs;
    for (Seat seat = 0; seat < 4; ++seat) {
        hcp[seat].assign(41, 0);
        spades[seat].assign(14, 0);
        clubs[seat].assign(14, 0);
    }
    // Sixteen bits from 36 up cover ranks 9 to 12 in four suits, the jacks to the aces, as 9 * 4 =
    // 36.
    const CardSet honours = (CardSet{0xFFFF} << 36);
    for (int i = 0; i < kDeals; ++i) {
        const Hands hands = dealer.deal();
        if (i < 1000) expectFullDeal(hands);
        for (Seat seat = 0; seat < 4; ++seat) {
            int points = 0;
            // h &= h - 1 clears the lowest set bit, so each honour is visited once. Rank minus 8
            // gives the same 1 to 4 points that exactHcp weighs by.
            for (CardSet h = hands[seat] & honours; h != 0; h &= h - 1)
                points += rankOf(std::countr_zero(h)) - 8;
            ++hcp[seat][points];
            ++spades[seat][std::popcount(hands[seat] & suitMask(3))];
            ++clubs[seat][std::popcount(hands[seat] & suitMask(0))];
        }
    }
    std::vector<double> length(14);
    // The chance of l cards in a suit: l of its 13 and the rest of the hand from the other 39,
    // over all hands. One table serves spades and clubs, since suits are of equal size.
    for (int l = 0; l <= 13; ++l) length[l] = binomial(13, l) * binomial(39, 13 - l) / binomial(52, 13);
    const std::vector<double> points = exactHcp();
    for (Seat seat = 0; seat < 4; ++seat) {
        int degrees = 0;
        // chiSquare sets degrees afresh on each call, so the bound is taken in a later statement.
        double statistic = chiSquare(hcp[seat], points, kDeals, degrees);
        EXPECT_LT(statistic, looseBound(degrees)) << "HCP of seat " << seat;
        statistic = chiSquare(spades[seat], length, kDeals, degrees);
        EXPECT_LT(statistic, looseBound(degrees)) << "spades of seat " << seat;
        statistic = chiSquare(clubs[seat], length, kDeals, degrees);
        EXPECT_LT(statistic, looseBound(degrees)) << "clubs of seat " << seat;
    }
}

TEST(Dealer, ChiSquareRejectsASkewedCount) {
    // The check above can fail: one point count a twentieth too often is far past the bound.
    const std::vector<double> points = exactHcp();
    std::vector<int> observed(41);
    for (int h = 0; h <= 40; ++h) observed[h] = static_cast<int>(std::lround(points[h] * 100000));
    observed[10] = static_cast<int>(observed[10] * 1.05);
    int degrees = 0;
    EXPECT_GT(chiSquare(observed, points, 100000, degrees), looseBound(degrees));
}

TEST(Dealer, SameSeedSameDealsOtherSeedOtherDeals) {
    Dealer first(42), second(42), other(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const Hands a = first.deal();
        EXPECT_EQ(a, second.deal());
        // |= does not short-circuit, so the third dealer moves on in every round and deals of the
        // same position are compared.
        differs |= a != other.deal();
    }
    EXPECT_TRUE(differs);
}

TEST(Dealer, GivesTheSameDealsOnEveryPlatform) {
    // The generator's first outputs for seed 0 (xoshiro256** from splitmix64) and the first
    // deal of seed 1: fixed-width arithmetic only, so these hold everywhere.
    DealRandom random(0);
    EXPECT_EQ(random.next(), 0x99EC5F36CB75F2B4ULL);
    EXPECT_EQ(random.next(), 0xBF6E1F784956452AULL);
    Dealer dealer(1);
    // Pins the exact deal, so a change in how random values are turned into hands can show here
    // even when the deals stay uniform.
    EXPECT_EQ(dealString(dealOfHands(dealer.deal())),
              "N:AK9.KT9.854.A876 Q83.Q.AK97.Q5432 T54.A76542.32.KT J762.J83.QJT6.J9");
}

TEST(Dealer, PredealtCardsAndHandsStayPut) {
    Hands fixed{};
    fixed[0] = handCards("AKQJ.T98.765.432");  // a whole hand
    fixed[2] = handCards("..AK.");             // two cards
    fixed[3] = handCards("2...");              // one card
    Dealer dealer(7, fixed);
    for (int i = 0; i < 2000; ++i) {
        const Hands hands = dealer.deal();
        expectFullDeal(hands);
        for (Seat seat = 0; seat < 4; ++seat)
            EXPECT_EQ(hands[seat] & fixed[seat], fixed[seat]) << "seat " << seat;
        // Thirteen fixed cards leave no room for more, so this hand must match exactly, while the
        // partly fixed ones need only contain their cards.
        EXPECT_EQ(hands[0], fixed[0]);
    }
    Hands all{};
    // Each seat holds one whole suit, so no card is left to deal and the result must be the input
    // itself.
    for (Seat seat = 0; seat < 4; ++seat) all[seat] = suitMask(seat);
    EXPECT_EQ(Dealer(3, all).deal(), all);
}

TEST(Dealer, RefusesFixedCardsThatMakeNoDeal) {
    struct Case {
        Hands fixed;
        const char* message;
    };
    // In turn: one ace in two hands, 14 cards for East, and bit 60, past the last card at 51.
    // predealError describes the problem, with an empty string for none, and the constructor
    // throws on the same hands.
    const Case cases[] = {
        {{handCards("A..."), 0, handCards("A..."), 0}, "the SA is fixed for two seats"},
        {{0, handCards("AKQJT98765432.A.."), 0, 0}, "East is given more than 13 fixed cards"},
        {{CardSet{1} << 60, 0, 0, 0}, "a fixed card is not one of the 52"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dealer::predealError(c.fixed), c.message);
        EXPECT_THROW(Dealer(1, c.fixed), std::invalid_argument);
    }
    EXPECT_EQ(Dealer::predealError({}), "");
}

TEST(DealRandom, BelowStaysInRangeAndReachesEveryValue) {
    DealRandom random(5);
    // A bound of 1 can only give 0. For 52, each value is expected about 38 times in 2000 draws,
    // so one never seen points to a gap and not to bad luck.
    for (uint32_t bound : {1u, 2u, 3u, 13u, 52u}) {
        std::vector<int> seen(bound, 0);
        for (int i = 0; i < 2000; ++i) {
            const uint32_t value = random.below(bound);
            // This has to be an ASSERT: the value indexes seen on the next line, and one out of
            // range would write past its end.
            ASSERT_LT(value, bound);
            ++seen[value];
        }
        for (uint32_t v = 0; v < bound; ++v) EXPECT_GT(seen[v], 0) << bound << ' ' << v;
    }
}

}  // namespace
