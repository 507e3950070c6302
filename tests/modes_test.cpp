// The two search modes side by side on fixed deals of tests/data: interactive play and the
// opening-lead analysis must write byte for byte the same output in both.
#include <iostream>
#include <sstream>

#include "analysis/interactive.h"
#include "analysis/leads.h"
#include "play_support.h"

namespace {

using namespace play_support;

// What `analysis` writes to standard output in `mode`, with `input` on standard input.
template <typename Analysis>
std::string outputIn(SearchMode mode, const std::string& input, Analysis analysis) {
    std::istringstream in(input);
    std::ostringstream out;
    std::streambuf* const savedIn = std::cin.rdbuf(in.rdbuf());
    std::streambuf* const savedOut = std::cout.rdbuf(out.rdbuf());
    analysis(mode);
    std::cin.rdbuf(savedIn);
    std::cout.rdbuf(savedOut);
    std::cin.clear();
    return out.str();
}

TEST(SearchModes, SameOpeningLeadReports) {
    const auto lines = dataLines("leads.txt");
    for (const int index : {1, 9}) {
        const Deal deal = dealFromWords(words(lines.at(index)));
        const auto run = [&](SearchMode mode) { runOpeningLeadAnalysis(deal, mode); };
        const std::string accelerated = outputIn(SearchMode::accelerated, "", run);
        EXPECT_EQ(accelerated, outputIn(SearchMode::reference, "", run)) << "line " << index;
        EXPECT_NE(accelerated.find('\n'), std::string::npos);
    }
}

// Cards through the end of a trick and into the next, a restart, and the end of input.
TEST(SearchModes, SameInteractivePlay) {
    const Deal deal = dealFromWords(words(dataLines("leads.txt").at(6)));
    const std::string input = "H7 H2 H3 H8 SA restart H7\n";
    const auto run = [&](SearchMode mode) { runInteractivePlay(deal, mode); };
    const std::string accelerated = outputIn(SearchMode::accelerated, input, run);
    EXPECT_EQ(accelerated, outputIn(SearchMode::reference, input, run));
    // Eight solves, each followed by the prompt: nine pieces around the prompts.
    EXPECT_EQ(promptPieces(accelerated).size(), 9u);
}

}  // namespace
