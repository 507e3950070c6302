// The scheduler of the table solves: every strain of every deal solved once and handed over one
// at a time, and the first failure or the caller's stop ending the whole run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "analysis/strain_jobs.h"
#include "par_e2e.h"
#include "support.h"

namespace {

par_e2e::TableDeal quickDeal(size_t index) {
    return par_e2e::tableDeal(testing_support::dataLines("tables.txt").at(index));
}

Deal dealOf(const par_e2e::TableDeal& given) {
    return testing_support::dealFromHands(given.hands[0], given.hands[1], given.hands[2],
                                          given.hands[3]);
}

StrainJobSettings onThreads(int threads) {
    StrainJobSettings settings;
    settings.threads = threads;
    settings.tableBytes = uint64_t{64} << 20;
    return settings;
}

// Waits until `happened` answers true, for at most a minute: far longer than anything awaited
// here takes even on a busy machine, so that a scheduler that never does it fails the test
// instead of hanging it. Answers whether it happened.
template <typename Condition>
bool waitFor(Condition happened) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!happened()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A task that ends once the run is halted, so that a failure elsewhere is sure to come while it
// runs.
StrainJobs::Task untilHalted(std::atomic<bool>& sawHalt) {
    return [&sawHalt](uint64_t, const StopFlag& halt) {
        sawHalt = waitFor([&] { return halt.load(); });
    };
}

// How the run ended: the message of its failure, "stopped", or "" when it ended well.
std::string endOf(StrainJobs& jobs) {
    try {
        jobs.finish();
    } catch (const SolveStopped&) {
        return "stopped";
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return "";
}

TEST(StrainJobs, EveryStrainOfEveryDealOnceAndOneCallAtATime) {
    const std::vector<par_e2e::TableDeal> given = {quickDeal(30), quickDeal(55), quickDeal(60)};
    std::vector<DdTable> tables(given.size());
    std::vector<std::array<int, 5>> calls(given.size());
    std::atomic<int> inCallback = 0;
    bool overlapped = false;
    StrainJobs jobs(onThreads(4));
    for (size_t index = 0; index < given.size(); ++index)
        jobs.addDeal(dealOf(given[index]), [&, index](const FinishedStrain& finished) {
            overlapped = overlapped || inCallback.fetch_add(1) > 0;
            ASSERT_TRUE(finished.tricks);
            ++calls[index][finished.strain];
            for (Seat seat = 0; seat < 4; ++seat)
                tables[index][seat * 5 + finished.strain] = (*finished.tricks)[seat];
            EXPECT_GT(finished.stats.work.leaderNodes, 0u);
            inCallback.fetch_sub(1);
        });
    EXPECT_EQ(endOf(jobs), "");
    EXPECT_FALSE(overlapped);
    for (size_t index = 0; index < given.size(); ++index) {
        EXPECT_EQ(calls[index], (std::array<int, 5>{1, 1, 1, 1, 1})) << "deal " << index;
        EXPECT_EQ(tables[index], given[index].tricks) << "deal " << index;
    }
}

// On one thread, held by a task of the caller's until both deals are queued: each deal's no-trump
// strain goes first, then the other four strains of the deal whose no-trump solve took more
// nodes, then those of the other deal.
TEST(StrainJobs, TheStrainsOfTheSlowerDealGoFirst) {
    const std::vector<par_e2e::TableDeal> given = {quickDeal(30), quickDeal(55)};
    struct Solved {
        size_t deal;
        Strain strain;
        uint64_t nodes;
    };
    std::vector<Solved> order;
    std::atomic<bool> queued = false;
    StrainJobs jobs(onThreads(1));
    jobs.addTask([&](uint64_t, const StopFlag&) {
        EXPECT_TRUE(waitFor([&] { return queued.load(); }));
    });
    for (size_t index = 0; index < given.size(); ++index)
        jobs.addDeal(dealOf(given[index]), [&, index](const FinishedStrain& finished) {
            order.push_back({index, finished.strain,
                             finished.stats.work.leaderNodes + finished.stats.work.followerNodes});
        });
    queued = true;
    EXPECT_EQ(endOf(jobs), "");
    ASSERT_EQ(order.size(), 10u);
    EXPECT_EQ(order[0].deal, 0u);
    EXPECT_EQ(order[0].strain, kNoTrumps);
    EXPECT_EQ(order[1].deal, 1u);
    EXPECT_EQ(order[1].strain, kNoTrumps);
    ASSERT_NE(order[0].nodes, order[1].nodes);
    const size_t slower = order[0].nodes > order[1].nodes ? 0 : 1;
    for (size_t i = 2; i < order.size(); ++i) {
        EXPECT_EQ(order[i].deal, i < 6 ? slower : 1 - slower) << "solve " << i;
        EXPECT_NE(order[i].strain, kNoTrumps) << "solve " << i;
    }
}

// The first failure, in a task of the caller's or in a strain's callback, is what finish()
// throws; the tasks under way see the halt, and no task or callback starts after it.
TEST(StrainJobs, TheFirstFailureHaltsTheRunAndIsThrown) {
    const Deal deal = dealOf(quickDeal(30));
    const auto broken = [](uint64_t, const StopFlag&) { throw std::runtime_error("broken"); };
    {
        SCOPED_TRACE("a task fails before the deal's strains");
        int strains = 0;
        StrainJobs jobs(onThreads(1));
        jobs.addTask(broken);
        jobs.addDeal(deal, [&](const FinishedStrain&) { ++strains; });
        EXPECT_EQ(endOf(jobs), "broken");
        EXPECT_EQ(strains, 0);
    }
    {
        SCOPED_TRACE("a task fails while another runs");
        std::atomic<bool> sawHalt = false;
        StrainJobs jobs(onThreads(2));
        jobs.addTask(untilHalted(sawHalt));
        jobs.addTask(broken);
        EXPECT_EQ(endOf(jobs), "broken");
        EXPECT_TRUE(sawHalt);
    }
    {
        SCOPED_TRACE("a strain's callback fails");
        int strains = 0;
        StrainJobs jobs(onThreads(1));
        jobs.addDeal(deal, [&](const FinishedStrain&) {
            ++strains;
            throw std::logic_error("no table");
        });
        EXPECT_EQ(endOf(jobs), "no table");
        EXPECT_EQ(strains, 1);
    }
    {
        SCOPED_TRACE("the failure is seen before finish()");
        StrainJobs jobs(onThreads(1));
        jobs.addTask(broken);
        EXPECT_TRUE(waitFor([&] {
            try {
                jobs.throwIfFailed();
            } catch (const std::runtime_error&) {
                return true;
            }
            return false;
        }));
        EXPECT_EQ(endOf(jobs), "broken");
    }
}

// The caller's flag, set before the run or while it runs, ends it with SolveStopped.
TEST(StrainJobs, TheCallersStopFlagEndsTheRun) {
    const Deal deal = dealOf(quickDeal(30));
    {
        SCOPED_TRACE("set before");
        const StopFlag stop = true;
        StrainJobSettings settings = onThreads(2);
        settings.stop = &stop;
        int strains = 0;
        StrainJobs jobs(settings);
        jobs.addDeal(deal, [&](const FinishedStrain&) { ++strains; });
        EXPECT_EQ(endOf(jobs), "stopped");
        EXPECT_EQ(strains, 0);
    }
    {
        SCOPED_TRACE("set while a task runs");
        StopFlag stop = false;
        StrainJobSettings settings = onThreads(2);
        settings.stop = &stop;
        std::atomic<bool> sawHalt = false;
        StrainJobs jobs(settings);
        jobs.addTask(untilHalted(sawHalt));
        jobs.addTask([&stop](uint64_t, const StopFlag&) { stop = true; });
        EXPECT_EQ(endOf(jobs), "stopped");
        EXPECT_TRUE(sawHalt);
    }
}

}  // namespace
