// Stopping a solve from another thread: it ends soon, and its table still answers rightly.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support.h"
#include "solver/driver.h"

namespace {

using Clock = std::chrono::steady_clock;

// The first deal of the tables file, with West on lead in no trumps (South declares), and the
// defenders' tricks from the file.
struct FullDeal {
    Deal deal;
    int32_t leaderTricks;
};

FullDeal firstTableDeal() {
    const auto fields = testing_support::words(testing_support::dataLines("tables.txt").front());
    FullDeal full{testing_support::dealFromHands(fields[0], fields[1], fields[2], fields[3]), 0};
    full.deal.trumps = 4;
    full.deal.declarer = 2;
    full.leaderTricks = 13 - std::stoi(fields[4 + 2 * 5 + 4]);
    return full;
}

TEST(StopFlag, ASetFlagStopsTheSolveBeforeAnySearch) {
    const FullDeal full = firstTableDeal();
    TranspositionTable table(SearchMode::accelerated);
    StopFlag stop{true};
    EXPECT_THROW(solveBounds(full.deal, PlayRecord{}, table, {.refineEach = true, .stop = &stop}),
                 SolveStopped);
    EXPECT_EQ(table.entryCount(), 0u);
}

// The last deal of hard.txt, built so that no solver finishes it quickly: in either mode the
// solve must end within a small fraction of a second of the flag being set.
TEST(StopFlag, ARunningSolveEndsSoon) {
    const auto fields = testing_support::words(testing_support::dataLines("hard.txt").back());
    Deal deal = testing_support::dealFromHands(fields[0], fields[1], fields[2], fields[3]);
    deal.trumps = 4;
    deal.declarer = 2;
    for (const SearchMode mode : {SearchMode::accelerated, SearchMode::reference}) {
        SCOPED_TRACE(testing_support::searchModeName(mode));
        TranspositionTable table(mode);
        StopFlag stop{false};
        Clock::time_point stoppedAt;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            stoppedAt = Clock::now();
            stop = true;
        });
        bool stopped = false;
        try {
            solveBounds(deal, PlayRecord{}, table, {.refineEach = true, .stop = &stop});
        } catch (const SolveStopped&) {
            stopped = true;
        }
        const auto ended = Clock::now();
        stopper.join();
        ASSERT_TRUE(stopped) << "the solve finished before the flag was set";
        EXPECT_LT(ended - stoppedAt, std::chrono::milliseconds(500));
    }
}

// A solve stopped in the middle of its searches leaves a table that still answers rightly.
TEST(StopFlag, AStoppedSolveLeavesASoundTable) {
    const FullDeal full = firstTableDeal();
    TranspositionTable table(SearchMode::accelerated);
    StopFlag stop{false};
    int stepsSeen = 0;
    const BoundsReport stopAtThirdStep = [&](const TrickBounds&) {
        if (++stepsSeen == 3) stop = true;
        return true;
    };
    EXPECT_THROW(solveBounds(full.deal, PlayRecord{}, table,
                             {.refineEach = true, .report = stopAtThirdStep, .stop = &stop}),
                 SolveStopped);
    EXPECT_GT(table.entryCount(), 0u);
    EXPECT_EQ(solveBounds(full.deal, PlayRecord{}, table).overall.lower, full.leaderTricks);
}

}  // namespace
