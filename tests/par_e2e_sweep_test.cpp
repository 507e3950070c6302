// `tenace -p` on every deal of tables.txt, the board number running through the cycle. One test
// per deal, so that each runs and times out on its own.
#include "par_e2e.h"

namespace {

class ParAnalysisSweep : public testing::TestWithParam<int32_t> {};

TEST_P(ParAnalysisSweep, DealOfTheTables) {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    const int32_t index = GetParam();
    ASSERT_LT(static_cast<size_t>(index), lines.size());
    par_e2e::expectParReport(par_e2e::tableDeal(lines[index]), index + 1);
}

INSTANTIATE_TEST_SUITE_P(AllDeals, ParAnalysisSweep, testing::Range(0, 100));

}  // namespace
