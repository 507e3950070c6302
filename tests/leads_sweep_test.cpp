// The opening-lead analysis on every deal of leads.txt.
#include "play_support.h"

namespace {

using namespace play_support;

class LeadsSweepTest : public ::testing::TestWithParam<int> {};

TEST_P(LeadsSweepTest, EveryLeadOnceWithItsValue) {
    const auto lines = dataLines("leads.txt");
    // The count must match the Range(0, 50) below; a line added or lost stops the test here,
    // before its parameter is used as an index.
    ASSERT_EQ(lines.size(), 50u);
    checkLeadLine(lines[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(AllDeals, LeadsSweepTest, ::testing::Range(0, 50),
                         [](const auto& info) { return "Line" + std::to_string(info.param); });

}  // namespace
