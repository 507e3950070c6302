/*
 * Checks the card encoding, the card-set helpers, the seat arithmetic and the reading and writing
 * of deals, against fixed cases and against values worked out here. A card is rank * 4 + suit, so
 * the cards of a suit lie four bits apart in a set and the deck fills bits 0 to 51. Deal text goes
 * through splitDealString, which cuts it into hands, and then enterHands, which fills the deal;
 * each returns an empty string on success and otherwise the reason for refusing. dealString and
 * handText write cards back, which closes the round trip.
 */
#include <gtest/gtest.h>

#include <bit>

#include "model/cards.h"
#include "model/notation.h"

namespace {

// The shift is made in CardSet because a plain int cannot hold bit 52.
constexpr CardSet kFullDeck = (CardSet{1} << 52) - 1;

TEST(LowestBitTable, HoldsEveryBitIndexOnceAndMinusOneAtTheUnreachedRemainders) {
    // Entry r holds the k for which 2^k leaves remainder r on division by 67: entry 3 is 39
    // because 2^39 % 67 = 3.
    const int32_t firstEntries[] = {-1, 0, 1, 39, 2, 15, 40, 23, 3, 12, 16, 59};
    for (size_t i = 0; i < std::size(firstEntries); ++i)
        EXPECT_EQ(kLowestBitTable[i], firstEntries[i]) << "entry " << i;

    std::array<int, 64> seen{};
    for (size_t r = 0; r < kLowestBitTable.size(); ++r) {
        const int32_t k = kLowestBitTable[r];
        // No power of two is divisible by 67, which leaves entry 0 empty. The powers repeat only
        // after 66 steps, so bits 0 to 63 reach 64 different remainders and miss just 17 and 34,
        // those of 2^64 and 2^65.
        if (r == 0 || r == 17 || r == 34) {
            EXPECT_EQ(k, -1) << "entry " << r;
            continue;
        }
        // Both limits must hold before the next steps: k is used as a shift count, undefined from
        // 64 up, and as an index into seen.
        ASSERT_GE(k, 0) << "entry " << r;
        ASSERT_LT(k, 64) << "entry " << r;
        EXPECT_EQ((uint64_t{1} << k) % 67, r) << "entry " << r;
        ++seen[k];
    }
    for (int k = 0; k < 64; ++k) EXPECT_EQ(seen[k], 1) << "bit " << k;
}

TEST(LowestCard, NamedCases) {
    struct Case {
        CardSet set;
        Card lowest;
    };
    // The empty set gives -1 instead of a card. In the last case the lowest spade, card 3, is
    // taken out, and the next one is four bits up at 7.
    const Case cases[] = {
        {0, -1},
        {kFullDeck, 0},
        {cardBit(51), 51},
        {cardBit(5) | cardBit(3), 3},
        {cardBit(51) | cardBit(50) | cardBit(17), 17},
        {suitMask(2), 2},
        {suitMask(3) & ~cardBit(3), 7},
    };
    for (const Case& c : cases) EXPECT_EQ(lowestCard(c.set), c.lowest) << std::hex << c.set;
}

TEST(LowestCard, IsTheLowestCardOfEveryTailOfTheDeck) {
    for (Card card = 0; card < kNumCards; ++card) {
        // Subtracting 1 from the card's bit sets every bit below it: card 3 clears bits 0 to 2,
        // and card 0 clears nothing.
        const CardSet tail = kFullDeck & ~(cardBit(card) - 1);
        EXPECT_EQ(lowestCard(tail), card);
        EXPECT_EQ(lowestCard(cardBit(card) | cardBit(51)), card);
        EXPECT_EQ(singleCard(cardBit(card)), card);
    }
}

TEST(SuitMasks, SplitTheDeckIntoFourSuitsOfThirteen) {
    CardSet all = 0;
    for (Suit suit = 0; suit < 4; ++suit) {
        EXPECT_EQ(std::popcount(suitMask(suit)), 13);
        // The overlap is tested before the suit is merged, otherwise the suit would always collide
        // with itself.
        EXPECT_EQ(all & suitMask(suit), 0u) << "suit " << suit;
        all |= suitMask(suit);
        for (Rank rank = 0; rank < 13; ++rank)
            EXPECT_NE(suitMask(suit) & cardBit(makeCard(rank, suit)), 0u);
    }
    EXPECT_EQ(all, kFullDeck);
}

TEST(CardsAtOrAbove, NamedCases) {
    EXPECT_EQ(kCardsAtOrAbove[0], 0u);
    // -1 is also lowestCard's answer for an empty set, so the two calls chain without a special
    // case.
    EXPECT_EQ(cardsAtOrAbove(-1), 0u);
    EXPECT_EQ(cardsAtOrAbove(48), cardBit(48));
    EXPECT_EQ(cardsAtOrAbove(3), suitMask(3));
    // makeCard(10, 1) is 10 * 4 + 1 = 41, the queen of diamonds; the king and ace follow at 45 and
    // 49.
    EXPECT_EQ(cardsAtOrAbove(makeCard(10, 1)), cardBit(41) | cardBit(45) | cardBit(49));
}

TEST(CardsAtOrAbove, IsTheSuitWithTheBitsBelowTheCardCleared) {
    for (Card card = 0; card < kNumCards; ++card) {
        EXPECT_EQ(cardsAtOrAbove(card), suitMask(suitOf(card)) & ~(cardBit(card) - 1)) << card;
        // An ace, rank 12, leaves one card and a two, rank 0, leaves all thirteen.
        EXPECT_EQ(std::popcount(cardsAtOrAbove(card)), 13 - rankOf(card)) << card;
        EXPECT_EQ(lowestCard(cardsAtOrAbove(card)), card);
    }
}

TEST(Cards, EncodingAndLetters) {
    struct Case {
        Card card;
        Rank rank;
        Suit suit;
        char suitLetter;
        char rankLetter;
    };
    const Case cases[] = {
        {0, 0, 0, 'C', '2'}, {1, 0, 1, 'D', '2'}, {32, 8, 0, 'C', 'T'}, {38, 9, 2, 'H', 'J'},
        {43, 10, 3, 'S', 'Q'}, {45, 11, 1, 'D', 'K'}, {48, 12, 0, 'C', 'A'}, {51, 12, 3, 'S', 'A'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(makeCard(c.rank, c.suit), c.card);
        EXPECT_EQ(rankOf(c.card), c.rank);
        EXPECT_EQ(suitOf(c.card), c.suit);
        EXPECT_EQ(cardSuitChar(c.card), c.suitLetter);
        EXPECT_EQ(cardRankChar(c.card), c.rankLetter);
    }
    // N is kept for no trumps, so a strain letter can't be mistaken for a suit.
    for (Card card = 0; card < kNumCards; ++card) EXPECT_NE(cardSuitChar(card), 'N');
    EXPECT_EQ(strainChar(kNoTrumps), 'N');
    EXPECT_EQ(rankChar(8), 'T');
    EXPECT_EQ(seatChar(3), 'W');
}

TEST(Seats, Arithmetic) {
    struct Case {
        Seat seat;
        Seat next;
        Seat partner;
        int32_t side;
    };
    // Seats run N, E, S, W from 0 and wrap after 3. Partners sit two apart, so the side is the
    // seat's parity: 0 for N/S, 1 for E/W.
    const Case cases[] = {{0, 1, 2, 0}, {1, 2, 3, 1}, {2, 3, 0, 0}, {3, 0, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(nextSeat(c.seat), c.next) << c.seat;
        EXPECT_EQ(partnerOf(c.seat), c.partner) << c.seat;
        EXPECT_EQ(sideOf(c.seat), c.side) << c.seat;
    }
}

TEST(DealString, SplitsByTheFirstSeatAndWritesNorthFirst) {
    const HandTexts expected = {"KQ76.642.T86.764", "T.J95.A952.AKJT5", "AJ94.AKQ873.J3.3",
                                "8532.T.KQ74.Q982"};
    // The second text starts from South, in lower case and with a double space, yet must give the
    // same hands in the same North-first order.
    for (const std::string text :
         {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
          "s:AJ94.AKQ873.J3.3  8532.T.KQ74.Q982 KQ76.642.T86.764 T.J95.A952.AKJT5"}) {
        HandTexts hands;
        ASSERT_EQ(splitDealString(text, hands), "") << text;
        EXPECT_EQ(hands, expected) << text;
        Deal deal;
        ASSERT_EQ(enterHands(hands, deal), "") << text;
        EXPECT_EQ(dealString(deal),
                  "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982");
    }
}

TEST(HandText, WritesEachSuitHighestFirstAndTheMissingHandIsTheRest) {
    const std::string north = "KQ76.642.T86.764", east = "T.J95.A952.AKJT5",
                      south = "AJ94.AKQ873.J3.3", west = "8532.T.KQ74.Q982";
    const auto cardsOf = [](const std::string& hand) {
        CardSet cards = 0;
        for (const Card card : parseHand(hand)) cards |= cardBit(card);
        return cards;
    };
    // Ranks may be read in any order within a suit; the writer sorts them. An empty hand still
    // keeps its three dots.
    EXPECT_EQ(handText(cardsOf("6K7Q.246.68T.467")), north);
    EXPECT_EQ(handText(0), "...");
    // Whichever hand is left out, it is the cards the other three lack.
    const HandTexts hands = {north, east, south, west};
    for (Seat left = 0; left < 4; ++left) {
        CardSet held = 0;
        for (Seat seat = 0; seat < 4; ++seat)
            if (seat != left) held |= cardsOf(hands[seat]);
        EXPECT_EQ(missingHand(held), hands[left]) << left;
    }
    // With nothing held the rest is the whole deck: the result isn't limited to 13 cards.
    EXPECT_EQ(missingHand(0), "AKQJT98765432.AKQJT98765432.AKQJT98765432.AKQJT98765432");
}

TEST(DealString, ReadsPbnsDealTagAsTheDealString) {
    const std::string sample = "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982";
    struct Case {
        std::string text;
        const char* refusal;  // empty: the sample deal
    };
    // The last tag is well formed, so its contents are read and the refusal is about North's 12
    // cards, not about the prefix.
    const Case cases[] = {
        {"[Deal \"" + sample + "\"]", ""},
        {"  [ Deal  \"" + sample + "\" ]\n", ""},
        {"[Deal \"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3\"]", ""},  // a hand left out
        // Not a deal tag: read as a deal string, and refused as one.
        {"[Board \"" + sample + "\"]", "a deal string starts with N:, E:, S: or W:"},
        {"[Deal \"" + sample + "\" extra]", "a deal string starts with N:, E:, S: or W:"},
        {"[Deal \"" + sample + "]", "a deal string starts with N:, E:, S: or W:"},
        {"[Deal \"N:KQ76.642.T86.76 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\"]",
         "North holds 12 cards, not 13"},
    };
    for (const Case& c : cases) {
        Deal deal;
        const std::string refusal = readDealString(c.text, deal);
        EXPECT_EQ(refusal, c.refusal) << c.text;
        if (refusal.empty()) {
            // Comparing with the full sample also proves that the hand left out was filled in.
            EXPECT_EQ(dealString(deal), sample) << c.text;
        }
    }
}

TEST(DealString, RefusalsSayWhatIsWrong) {
    struct Case {
        const char* text;
        const char* refusal;
    };
    // Three hands are refused here, though readDealString accepts them. In the last case West has
    // a fifth field and only 12 cards, and the refusal names the form before the count.
    const Case cases[] = {
        {"KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
         "a deal string starts with N:, E:, S: or W:"},
        {"X:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
         "a deal string starts with N:, E:, S: or W:"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3",
         "a deal string holds four hands, this one 3"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 -",
         "a deal string holds four hands, not more"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 -",
         "West's hand \"-\" is not spades.hearts.diamonds.clubs in rank letters"},
        {"N:KQ76.642.T86.76 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
         "North holds 12 cards, not 13"},
        {"N:KQ76.642.T86.762 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
         "C2 is held twice"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q98.",
         "West's hand \"8532.T.KQ74.Q98.\" is not spades.hearts.diamonds.clubs in rank letters"},
    };
    for (const Case& c : cases) {
        HandTexts hands;
        Deal deal;
        std::string refusal = splitDealString(c.text, hands);
        // The hands are entered only after a successful split, so the first refusal is the one
        // reported.
        if (refusal.empty()) refusal = enterHands(hands, deal);
        EXPECT_EQ(refusal, c.refusal) << c.text;
    }
}

}  // namespace
