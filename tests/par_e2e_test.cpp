// `tenace -p` end to end on a few quick deals of tables.txt.
#include "par_e2e.h"

namespace {

struct QuickDeal {
    size_t line;    // 0-based among the deal lines of tables.txt
    int32_t board;
    std::vector<std::string> extraArgs;
};

TEST(ParAnalysis, WritesTableAndParLineWithoutPrompting) {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    const QuickDeal deals[] = {
        {30, 31, {}},
        // Declarer and trumps on the command line play no part in the par analysis.
        {55, 56, {"-tS", "-dE"}},
        // Board -3 is scored like board 13.
        {60, -3, {}},
    };
    for (const QuickDeal& deal : deals) {
        SCOPED_TRACE("deal " + std::to_string(deal.line + 1));
        ASSERT_LT(deal.line, lines.size());
        par_e2e::expectParReport(par_e2e::tableDeal(lines[deal.line]), deal.board, deal.extraArgs);
    }
}

}  // namespace
