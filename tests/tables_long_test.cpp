// Exact tricks of every declarer and strain on all deals of tables.txt, one test per deal and
// search mode.
#include "tables_check.h"

namespace {

class DoubleDummyTableLong : public testing::TestWithParam<std::tuple<SearchMode, int>> {};

TEST_P(DoubleDummyTableLong, MatchesTheIndependentSolver) {
    const auto [mode, index] = GetParam();
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    ASSERT_LT(static_cast<size_t>(index), lines.size());
    tables_check::expectExactTable(lines[index], mode);
}

INSTANTIATE_TEST_SUITE_P(AllDeals, DoubleDummyTableLong,
                         testing::Combine(testing::Values(SearchMode::accelerated,
                                                          SearchMode::reference),
                                          testing::Range(0, 100)),
                         [](const auto& info) {
                             return testing_support::searchModeName(std::get<0>(info.param)) +
                                    "Deal" + std::to_string(std::get<1>(info.param) + 1);
                         });

}  // namespace
