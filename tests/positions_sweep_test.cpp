// Interactive play reaching every position of positions.txt.
#include "play_support.h"

namespace {

using namespace play_support;

// Each parameter is a zero-based index into the data lines, so every line runs and fails as its
// own test.
class PositionsSweepTest : public ::testing::TestWithParam<int> {};

TEST_P(PositionsSweepTest, LastDisplayShowsTheExactValues) {
    const auto lines = dataLines("positions.txt");
    // Stops before the indexing below unless the file matches Range(0, 60), which yields 0 to 59.
    ASSERT_EQ(lines.size(), 60u);
    checkPositionLine(lines[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(AllLines, PositionsSweepTest, ::testing::Range(0, 60),
                         [](const auto& info) { return "Line" + std::to_string(info.param); });

}  // namespace
