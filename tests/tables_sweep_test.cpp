// Exact tricks of every declarer and strain on all deals of tables.txt in the accelerated mode,
// one test per deal. The reference mode's run over the same deals is in tables_long_test.cpp.
#include "tables_check.h"

namespace {

class DoubleDummyTableSweep : public testing::TestWithParam<int> {};

TEST_P(DoubleDummyTableSweep, MatchesTheIndependentSolver) {
    tables_check::expectExactTableOfLine(GetParam(), SearchMode::accelerated);
}

INSTANTIATE_TEST_SUITE_P(AllDeals, DoubleDummyTableSweep, testing::Range(0, 100),
                         tables_check::dealName);

}  // namespace
