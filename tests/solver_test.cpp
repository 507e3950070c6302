// The solver against the brute-force reference on random small endings.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "endings.h"
#include "model/notation.h"
#include "reference_solver.h"
#include "support.h"
#include "solver/driver.h"

namespace {

using endings::Ending;
using endings::randomEnding;

// Every test runs in both search modes: each must agree with the brute force on its own.
class SolverAgainstReference : public testing::TestWithParam<SearchMode> {};
class CanReach : public testing::TestWithParam<SearchMode> {};

std::string modeName(const testing::TestParamInfo<SearchMode>& info) {
    return testing_support::searchModeName(info.param);
}

std::vector<TrickBounds> snapshots;

bool recordSnapshot(const TrickBounds& bounds) {
    snapshots.push_back(bounds);
    return true;
}

TEST_P(SolverAgainstReference, OverallAndEveryCardOnRandomEndings) {
    std::mt19937 rng(20261222);
    for (int round = 0; round < 300; ++round) {
        const Ending ending = randomEnding(rng);
        const reference::Play play = reference::replay(ending.deal, ending.record);
        TranspositionTable table(GetParam());
        snapshots.clear();
        const TrickBounds bounds = solveBounds(ending.deal, ending.record, table,
                                               {.refineEach = true, .report = recordSnapshot});

        SCOPED_TRACE("round " + std::to_string(round));
        const int best = reference::bestTricks(play);
        ASSERT_EQ(bounds.overall.upper, best + 1);
        ASSERT_EQ(bounds.overall.lower, best);
        for (Card card : reference::legalCards(play)) {
            const int value = reference::tricksAfter(play, card);
            ASSERT_EQ(bounds.cards[card].lower, value) << "card " << card;
            ASSERT_EQ(bounds.cards[card].upper, value + 1) << "card " << card;
            // Every range ever shown contains the final value.
            for (const TrickBounds& shown : snapshots) {
                ASSERT_LE(shown.cards[card].lower, value);
                ASSERT_GT(shown.cards[card].upper, value);
                ASSERT_LE(shown.overall.lower, best);
                ASSERT_GT(shown.overall.upper, best);
            }
        }
    }
}

// Endings where a sure-trick count is easily wrong, each solved as a whole and card by card.
TEST_P(SolverAgainstReference, EndingsThatTrapSureTricks) {
    struct Case {
        const char* hands[4];  // North, East, South, West
        Strain trumps;
        Seat declarer;
        const char* played;  // cards already played, from the opening lead
    };
    const Case cases[] = {
        // South leads the diamond three: West's four wins, but East must overtake with its only
        // diamond and lead into North's spade ace; West's heart king never takes a trick.
        {{"A8...", "K..5.", ".T.3.", ".K.4."}, kNoTrumps, 1, ""},
        {{"A8...", "K..5.", ".T.3.", ".K.4."}, kNoTrumps, 1, "D3"},
    };
    for (const Case& c : cases) {
        Ending ending;
        ending.deal =
            testing_support::dealFromHands(c.hands[0], c.hands[1], c.hands[2], c.hands[3]);
        ending.deal.trumps = c.trumps;
        ending.deal.declarer = c.declarer;
        for (const std::string& token : testing_support::words(c.played))
            ending.record.played[ending.record.numPlayed++] = parseCardToken(token);
        const reference::Play play = reference::replay(ending.deal, ending.record);
        for (const bool everyCard : {false, true}) {
            TranspositionTable table(GetParam());
            const TrickBounds bounds =
                solveBounds(ending.deal, ending.record, table, {.refineEach = everyCard});
            EXPECT_EQ(bounds.overall.lower, reference::bestTricks(play))
                << c.hands[0] << " after '" << c.played << "'";
        }
    }
}

// An accelerated mode's stored answer serves every position with the same suit lengths whose
// cards from its lowest proven card up are held by the same hands, whichever deal it comes
// from (the reference mode's entries name cards, not hands, and hold within one deal). In each
// pair the
// second deal is the first with one suit changed: the hand just above that suit's bottom run
// (its lowest cards, all in one hand) swaps its card with the run's lowest. The suit lengths
// stay, and so do the holders of every card above the swapped one, but the second's answer
// differs in ways its entries must tell apart: a proof trimmed into the card above the run
// would let the first deal's answers, read from one table, decide the second.
TEST(BottomRunTrim, SameShapeDealsSharingOneTable) {
    struct Case {
        const char* first[4];   // North, East, South, West
        const char* second[4];
        Strain trumps;
        Seat declarer;
    };
    const Case cases[] = {
        // Diamonds: West's ace above South's two, then South's ace above West's two.
        {{"A7.Q..", "96.8..", ".74.2.", "K.A.A."}, {"A7.Q..", "96.8..", ".74.A.", "K.A.2."}, 0, 3},
        {{"..J63.", "4...32", "7.9..A", ".86.5."}, {"..J63.", "7...32", "4.9..A", ".86.5."},
         kNoTrumps, 2},
        {{"2.9..6", ".AJ.A.", "..5.74", "8.7..T"}, {"2.9..6", ".AJ.5.", "..A.74", "8.7..T"}, 2, 0},
        {{".T.A4.A", "3.2.2.4", "K6.6..9", "7.Q98.."}, {".T.A2.A", "3.2.4.4", "K6.6..9", "7.Q98.."},
         1, 2},
        {{".2.3.J4", "T.Q.J.3", "87.5..A", "54.A..T"}, {".2.J.J4", "T.Q.3.3", "87.5..A", "54.A..T"},
         kNoTrumps, 2},
        {{".T.A76.2", ".94.K3.7", "K.Q..K54", "7.J6.Q4."},
         {".T.A76.2", ".94.K3.7", "7.Q..K54", "K.J6.Q4."}, kNoTrumps, 0},
    };
    const auto dealOf = [](const char* const (&hands)[4], const Case& c) {
        Deal deal = testing_support::dealFromHands(hands[0], hands[1], hands[2], hands[3]);
        deal.trumps = c.trumps;
        deal.declarer = c.declarer;
        return deal;
    };
    for (const Case& c : cases) {
        const Deal first = dealOf(c.first, c), second = dealOf(c.second, c);
        const auto best = [](const Deal& deal) {
            return reference::bestTricks(reference::replay(deal, PlayRecord{}));
        };
        for (const bool everyCard : {false, true}) {
            const BoundsRequest options{.refineEach = everyCard};
            TranspositionTable table(SearchMode::accelerated);
            for (const Deal& deal : {first, second})
                EXPECT_EQ(solveBounds(deal, PlayRecord{}, table, options).overall.lower, best(deal))
                    << dealString(deal) << (everyCard ? ", every card" : ", as a whole");
        }
    }
}

// The same answers give the same narrowing steps: both modes show the same bounds at every
// callback, the per-card phase included.
TEST(SearchModes, SameNarrowingStepsOnRandomEndings) {
    std::mt19937 rng(31);
    for (int round = 0; round < 150; ++round) {
        const Ending ending = randomEnding(rng);
        std::vector<TrickBounds> shown[2];
        for (const SearchMode mode : {SearchMode::reference, SearchMode::accelerated}) {
            TranspositionTable table(mode);
            snapshots.clear();
            solveBounds(ending.deal, ending.record, table,
                        {.refineEach = true, .report = recordSnapshot});
            shown[mode == SearchMode::accelerated] = snapshots;
        }
        ASSERT_EQ(shown[0].size(), shown[1].size()) << "round " << round;
        for (size_t step = 0; step < shown[0].size(); ++step) {
            const TrickBounds &a = shown[0][step], &b = shown[1][step];
            ASSERT_EQ(a.overall.lower, b.overall.lower) << "round " << round << " step " << step;
            ASSERT_EQ(a.overall.upper, b.overall.upper) << "round " << round << " step " << step;
            for (Card card = 0; card < kNumCards; ++card) {
                ASSERT_EQ(a.cards[card].lower, b.cards[card].lower) << "card " << card;
                ASSERT_EQ(a.cards[card].upper, b.cards[card].upper) << "card " << card;
            }
        }
    }
}

// The par analysis's use: one table per strain, shared by the four declarers, each solve
// stepping from a guess of its result (none, too low, too high or right).
TEST_P(SolverAgainstReference, FourDeclarersSharingOneTable) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        Ending ending = randomEnding(rng, std::uniform_int_distribution<int>(3, 5)(rng), 0);
        TranspositionTable table(GetParam());
        for (Seat declarer = 0; declarer < 4; ++declarer) {
            ending.deal.declarer = declarer;
            const reference::Play play = reference::replay(ending.deal, ending.record);
            const int32_t tricks = reference::tricksLeft(play);
            const int32_t guess = (round + 3 * declarer) % (tricks + 3);
            const TrickBounds bounds =
                solveBounds(ending.deal, ending.record, table, {.guess = guess});
            ASSERT_EQ(bounds.overall.lower, reference::bestTricks(play))
                << "round " << round << " declarer " << declarer << " guess " << guess;
            ASSERT_EQ(bounds.overall.upper, bounds.overall.lower + 1);
        }
    }
}

// A table with a tiny byte budget makes room again and again and still answers exactly.
TEST_P(SolverAgainstReference, TinyTableBudget) {
    std::mt19937 rng(11);
    // Room for the empty index and a few dozen entries.
    const uint64_t kBudget = TranspositionTable(GetParam()).bytesInUse() + 768;
    uint64_t clears = 0;
    for (int round = 0; round < 30; ++round) {
        Ending ending = randomEnding(rng, 5, std::uniform_int_distribution<int>(0, 3)(rng));
        const reference::Play play = reference::replay(ending.deal, ending.record);
        TranspositionTable table(GetParam(), kBudget);
        const TrickBounds bounds =
            solveBounds(ending.deal, ending.record, table, {.refineEach = true});
        ASSERT_EQ(bounds.overall.lower, reference::bestTricks(play)) << "round " << round;
        for (Card card : reference::legalCards(play))
            ASSERT_EQ(bounds.cards[card].lower, reference::tricksAfter(play, card));
        ASSERT_LE(table.peakBytes(), kBudget);
        clears += table.budgetClears();
    }
    EXPECT_GT(clears, 0u);
}

// Every field of the Solver that has meaning.
void expectSameSolver(const Solver& before, const Solver& after) {
    const Position& a = before.position;
    const Position& b = after.position;
    ASSERT_EQ(a.playedCount, b.playedCount);
    for (int i = 0; i < a.playedCount; ++i) {
        ASSERT_EQ(a.playedCards[i], b.playedCards[i]);
        ASSERT_EQ(a.playedBy[i], b.playedBy[i]);
    }
    ASSERT_EQ(a.remaining, b.remaining);
    ASSERT_EQ(a.hands, b.hands);
    ASSERT_EQ(a.shapeKey, b.shapeKey);
    ASSERT_EQ(a.rankSeats, b.rankSeats);
    ASSERT_EQ(a.trickCount, b.trickCount);
    ASSERT_TRUE(before.rootTrick == after.rootTrick);
    ASSERT_EQ(before.rootSeat, after.rootSeat);
}

TEST_P(CanReach, LeavesTheSolverAsItFoundItAndRepeatsItsAnswer) {
    std::mt19937 rng(99);
    for (int round = 0; round < 150; ++round) {
        const Ending ending = randomEnding(rng);
        const reference::Play play = reference::replay(ending.deal, ending.record);
        TranspositionTable table(GetParam());
        Solver solver;
        solver.setUp(ending.deal, ending.record, &table);
        MoveList moves;
        Seat seat;
        const int count = solver.rootMoves(moves, seat);
        ASSERT_EQ(seat, play.toPlay);
        const int tricks = reference::tricksLeft(play);
        const Solver before = solver;
        for (int i = 0; i < count; ++i) {
            const Card card = moves.moveCards[i];
            const int value = reference::tricksAfter(play, card);
            for (int target = 1; target <= tricks; ++target) {
                const bool first = solver.canReach(sideOf(seat), target, card);
                expectSameSolver(before, solver);
                // A repeated question is answered from the table: nothing new is stored.
                const uint64_t entries = table.entryCount();
                ASSERT_EQ(solver.canReach(sideOf(seat), target, card), first);
                ASSERT_EQ(table.entryCount(), entries);
                ASSERT_EQ(first, value >= target) << "round " << round << " target " << target;
                // The other side's question is the complement.
                ASSERT_EQ(solver.canReach(1 - sideOf(seat), tricks - target + 1, card), !first);
            }
        }
        // Targets outside 1..T answer what is true without a search.
        if (count > 0) {
            const uint64_t nodes = solver.counters.leaderNodes + solver.counters.followerNodes;
            EXPECT_TRUE(solver.canReach(0, 0, moves.moveCards[0]));
            EXPECT_TRUE(solver.canReach(1, -3, moves.moveCards[0]));
            EXPECT_FALSE(solver.canReach(0, tricks + 1, moves.moveCards[0]));
            EXPECT_EQ(nodes, solver.counters.leaderNodes + solver.counters.followerNodes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SolverAgainstReference,
                         testing::Values(SearchMode::reference, SearchMode::accelerated), modeName);
INSTANTIATE_TEST_SUITE_P(Modes, CanReach,
                         testing::Values(SearchMode::reference, SearchMode::accelerated), modeName);

}  // namespace
