// Interactive play reaching positions of positions.txt: a few fast ones.
#include "play_support.h"

namespace {

using namespace play_support;

class PositionsTest : public ::testing::TestWithParam<int> {};

TEST_P(PositionsTest, LastDisplayShowsTheExactValues) {
    const auto lines = dataLines("positions.txt");
    ASSERT_EQ(lines.size(), 60u);
    checkPositionLine(lines[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(FastLines, PositionsTest, ::testing::Values(25, 28, 42, 45, 49, 54),
                         [](const auto& info) { return "Line" + std::to_string(info.param); });

}  // namespace
