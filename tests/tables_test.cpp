// Exact tricks of every declarer and strain on a few quick deals of tables.txt.
#include "tables_check.h"

namespace {

TEST(DoubleDummyTable, QuickDealsMatchTheIndependentSolver) {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    for (const size_t index : {30, 55, 60}) {
        SCOPED_TRACE("deal " + std::to_string(index + 1));
        ASSERT_LT(index, lines.size());
        tables_check::expectExactTable(lines[index]);
    }
}

}  // namespace
