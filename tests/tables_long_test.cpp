// Exact tricks of every declarer and strain on all deals of tables.txt in the reference mode,
// one test per deal: minutes in all, one deal most of that. The accelerated mode's run over the
// same deals is in tables_sweep_test.cpp.
#include "tables_check.h"

namespace {

class DoubleDummyTableLong : public testing::TestWithParam<int> {};

TEST_P(DoubleDummyTableLong, MatchesTheIndependentSolver) {
    tables_check::expectExactTableOfLine(GetParam(), SearchMode::reference);
}

INSTANTIATE_TEST_SUITE_P(AllDeals, DoubleDummyTableLong, testing::Range(0, 100),
                         tables_check::dealName);

}  // namespace
