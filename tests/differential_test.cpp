// The accelerated search against the reference mode on thousands of random endings of 5 to 9
// cards a hand, asked as the program asks: the par analysis's four declarers sharing one table
// per strain, and interactive play's value of every card along a line of play, one table kept
// for the whole line. A wrong relevant set or a wrong proof of a sure trick shows here as a
// stored answer reused where it does not hold.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "endings.h"
#include "model/notation.h"
#include "solver/driver.h"

namespace {

using endings::Ending;

// Both modes' tables, kept across the questions of one ending.
struct TablePair {
    TranspositionTable accelerated{SearchMode::accelerated};
    TranspositionTable reference{SearchMode::reference};
};

// The overall value of the position, solved as the par analysis solves it: without a callback,
// for the position as a whole, the accelerated mode stepping from `guess`.
int32_t wholeValue(const Ending& ending, TranspositionTable& table, int32_t guess) {
    const bool accelerated = table.mode() == SearchMode::accelerated;
    const TrickBounds bounds =
        solveBounds(ending.deal, ending.record, table, {.guess = accelerated ? guess : 0});
    EXPECT_EQ(bounds.overall.upper, bounds.overall.lower + 1);
    return bounds.overall.lower;
}

// The bounds interactive play settles: overall and every legal card.
TrickBounds everyCard(const Ending& ending, TranspositionTable& table) {
    return solveBounds(ending.deal, ending.record, table, {.refineEach = true});
}

// The ending as a test failure names it: the deal, trumps and the cards played in it.
std::string described(const Ending& ending, int round) {
    std::ostringstream text;
    text << "round " << round << ", " << dealString(ending.deal) << " trumps "
         << strainChar(ending.deal.trumps) << " declarer " << seatChar(ending.deal.declarer)
         << ", played";
    for (int i = 0; i < ending.record.numPlayed; ++i) text << ' ' << ending.record.played[i];
    return text.str();
}

// Endings of one size and how many of them: the larger ones take far longer to solve.
struct EndingSize {
    int perHand;
    int rounds;
};

void PrintTo(const EndingSize& size, std::ostream* out) {
    *out << size.rounds << " endings of " << size.perHand << " cards a hand";
}

class AcceleratedAgainstReference : public testing::TestWithParam<EndingSize> {};

TEST_P(AcceleratedAgainstReference, RandomEndings) {
    const int perHand = GetParam().perHand;
    std::mt19937 rng(20261224 + perHand);
    for (int round = 0; round < GetParam().rounds; ++round) {
        Ending ending = endings::randomEnding(rng, perHand, 0);

        // The par analysis: four declarers, one table per mode.
        {
            TablePair tables;
            int32_t guess = 0;
            for (Seat declarer = 0; declarer < 4; ++declarer) {
                ending.deal.declarer = declarer;
                const int32_t expected = wholeValue(ending, tables.reference, 0);
                ASSERT_EQ(wholeValue(ending, tables.accelerated, guess), expected)
                    << described(ending, round);
                guess = perHand - expected;
            }
        }

        // Interactive play: every card's value, then a random card, through two tricks.
        TablePair tables;
        reference::Play play = reference::replay(ending.deal, ending.record);
        for (int step = 0; step < 8; ++step) {
            const TrickBounds expected = everyCard(ending, tables.reference);
            const TrickBounds found = everyCard(ending, tables.accelerated);
            ASSERT_EQ(found.overall.lower, expected.overall.lower) << described(ending, round);
            for (const Card card : reference::legalCards(play))
                ASSERT_EQ(found.cards[card].lower, expected.cards[card].lower)
                    << "card " << card << ", " << described(ending, round);
            endings::playInEnding(ending, play, endings::randomLegalCard(rng, play));
        }
    }
}

// 2400 endings, about a second each size on one core.
INSTANTIATE_TEST_SUITE_P(Sizes, AcceleratedAgainstReference,
                         testing::Values(EndingSize{5, 1000}, EndingSize{6, 700},
                                         EndingSize{7, 400}, EndingSize{8, 200},
                                         EndingSize{9, 100}),
                         [](const auto& info) {
                             return std::to_string(info.param.perHand) + "CardsAHand";
                         });

}  // namespace
