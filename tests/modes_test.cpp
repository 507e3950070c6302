// The two search modes side by side on fixed deals of tests/data: the solves of interactive play
// and of the opening-lead analysis must report the same narrowing steps in both, so that the
// console writes byte for byte the same output whichever mode searches.
#include <sstream>
#include <string>
#include <vector>

#include "analysis/interactive.h"
#include "play_support.h"

namespace {

using namespace play_support;

// Every bound of every report, one line a step.
std::string stepText(const TrickBounds& bounds) {
    std::ostringstream text;
    text << bounds.overall.lower << '-' << bounds.overall.upper << ':';
    for (const BoundPair& pair : bounds.cards) text << ' ' << pair.lower << '-' << pair.upper;
    text << '\n';
    return text.str();
}

// The steps of solving each position along `played` (one table kept warm along the play, as
// interactive play keeps it), then of the last position again from an empty table.
std::string stepsAlong(const Deal& deal, const std::vector<Card>& played, SearchMode mode) {
    TranspositionTable table(mode);
    std::string steps;
    const BoundsReport report = [&steps](const TrickBounds& bounds) {
        steps += stepText(bounds);
        return true;
    };
    PlayRecord record;
    for (size_t i = 0;; ++i) {
        steps += "position " + std::to_string(i) + "\n";
        solvePlayPosition(deal, record, table, report);
        if (i == played.size()) break;
        record.played[record.numPlayed++] = played[i];
    }
    table.clearTable();
    steps += "again\n";
    solvePlayPosition(deal, record, table, report);
    return steps;
}

TEST(SearchModes, SameOpeningLeadSteps) {
    const auto lines = dataLines("leads.txt");
    for (const int index : {1, 9}) {
        const Deal deal = dealFromWords(words(lines.at(index)));
        const std::string accelerated = stepsAlong(deal, {}, SearchMode::accelerated);
        EXPECT_EQ(accelerated, stepsAlong(deal, {}, SearchMode::reference)) << "line " << index;
        EXPECT_GT(accelerated.size(), std::string("position 0\nagain\n").size());
    }
}

// Cards through the end of a trick and into the next.
TEST(SearchModes, SameInteractivePlaySteps) {
    const Deal deal = dealFromWords(words(dataLines("leads.txt").at(6)));
    std::vector<Card> played;
    for (const char* card : {"H7", "H2", "H3", "H8", "SA"}) played.push_back(parseCardToken(card));
    const std::string accelerated = stepsAlong(deal, played, SearchMode::accelerated);
    EXPECT_EQ(accelerated, stepsAlong(deal, played, SearchMode::reference));
    EXPECT_NE(accelerated.find("position 5\n"), std::string::npos);
}

}  // namespace
