// Exact tricks of every declarer and strain on a few quick deals of tables.txt, in both modes.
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
