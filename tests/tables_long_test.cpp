// Exact tricks of every declarer and strain on all deals of tables.txt, one test per deal.
#include "tables_check.h"

namespace {

class DoubleDummyTableLong : public testing::TestWithParam<int> {};

TEST_P(DoubleDummyTableLong, MatchesTheIndependentSolver) {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    ASSERT_LT(static_cast<size_t>(GetParam()), lines.size());
    tables_check::expectExactTable(lines[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(AllDeals, DoubleDummyTableLong, testing::Range(0, 100));

}  // namespace
