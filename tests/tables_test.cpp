// Exact tricks of every declarer and strain on a few quick deals of tables.txt, in both modes.
#include <algorithm>

#include "analysis/strain_jobs.h"
#include "tables_check.h"

namespace {

class DoubleDummyTable : public testing::TestWithParam<SearchMode> {};

TEST_P(DoubleDummyTable, QuickDealsMatchTheIndependentSolver) {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    for (const size_t index : {30, 55, 60}) {
        SCOPED_TRACE("deal " + std::to_string(index + 1));
        ASSERT_LT(index, lines.size());
        tables_check::expectExactTable(lines[index], GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DoubleDummyTable,
                         testing::Values(SearchMode::reference, SearchMode::accelerated),
                         [](const auto& info) { return testing_support::searchModeName(info.param); });

}  // namespace

namespace {

// Each strain has a table of its own either way: shared out among the threads of a deal's
// table, the five strains give the same cells and do the same search work as one after another.
TEST(DoubleDummyTableThreads, StrainsInThePoolSolveAsInTurn) {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    for (const size_t index : {30, 60}) {
        SCOPED_TRACE("deal " + std::to_string(index + 1));
        const par_e2e::TableDeal given = par_e2e::tableDeal(lines.at(index));
        const Deal deal = testing_support::dealFromHands(given.hands[0], given.hands[1],
                                                         given.hands[2], given.hands[3]);
        DdSolveStats inTurn, atOnce;
        const DdTable expected = solveDdTable(deal, &inTurn);
        DdTable pooled{};
        StrainJobSettings settings;
        settings.tableBytes = TranspositionTable::kDefaultBudgetBytes / kStrainPoolThreads;
        StrainJobs jobs(settings);
        jobs.addDeal(deal, [&](const FinishedStrain& finished) {
            for (Seat seat = 0; seat < 4; ++seat)
                pooled[seat * 5 + finished.strain] = (*finished.tricks)[seat];
            atOnce.work += finished.stats.work;
            atOnce.peakEntries = std::max(atOnce.peakEntries, finished.stats.peakEntries);
        });
        jobs.finish();
        EXPECT_EQ(pooled, expected);
        EXPECT_EQ(expected, given.tricks);
        EXPECT_EQ(atOnce.work.leaderNodes, inTurn.work.leaderNodes);
        EXPECT_EQ(atOnce.work.followerNodes, inTurn.work.followerNodes);
        EXPECT_EQ(atOnce.peakEntries, inTurn.peakEntries);
        EXPECT_GT(atOnce.work.leaderNodes, 0u);
    }
}

}  // namespace
