// The opening-lead analysis on a few fast deals of leads.txt.
#include <iostream>
#include <sstream>

#include "play_support.h"

namespace {


using namespace play_support;

class LeadsTest : public ::testing::TestWithParam<int> {};

TEST_P(LeadsTest, EveryLeadOnceWithItsValue) {
    const auto lines = dataLines("leads.txt");
    ASSERT_EQ(lines.size(), 50u);
    checkLeadLine(lines[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(FastDeals, LeadsTest, ::testing::Values(1, 6, 9),
                         [](const auto& info) { return "Line" + std::to_string(info.param); });

// East declaring spades takes no trick (tables.txt, from the same independent solver), so
// the defenders' best lead takes all 13: the bounds must start from 14.
TEST(OpeningLeads, DefendersTakeEveryTrick) {
    const auto w = words(dataLines("tables.txt").at(2));
    ASSERT_EQ(w[4 + 1 * 5 + 3], "0");
    Deal deal = dealFromHands(w[0], w[1], w[2], w[3]);
    deal.declarer = 1;
    deal.trumps = 3;
    const LeadReport report = runLeadAnalysis(deal);
    EXPECT_EQ(report.best, "13");
    int32_t best = 0;
    for (const std::string& lead : report.leads) best = std::max(best, std::stoi(lead.substr(3)));
    EXPECT_EQ(best, 13);
}

}  // namespace
