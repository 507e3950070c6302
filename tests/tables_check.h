// The solver with the par analysis's settings against the exact tricks of tests/data/tables.txt.
#pragma once

#include <gtest/gtest.h>

#include "analysis/ddtable.h"
#include "par_e2e.h"

namespace tables_check {

// Every one of the twenty cells of the deal on `line`, solved in `mode`, must equal the file's
// tricks.
inline void expectExactTable(const std::string& line, SearchMode mode) {
    const par_e2e::TableDeal given = par_e2e::tableDeal(line);
    const Deal deal = testing_support::dealFromHands(given.hands[0], given.hands[1],
                                                     given.hands[2], given.hands[3]);
    const DdTable solved = solveDdTable(deal, nullptr, mode);
    for (int cell = 0; cell < 20; ++cell)
        EXPECT_EQ(solved[cell], given.tricks[cell])
            << "declarer " << seatChar(cell / 5) << " strain " << strainChar(cell % 5);
}

// The same for the deal at `index` (from 0) of tables.txt.
inline void expectExactTableOfLine(int index, SearchMode mode) {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    ASSERT_LT(static_cast<size_t>(index), lines.size());
    expectExactTable(lines[index], mode);
}

// A test's name for the deal at `index`: its number in the file, from 1.
inline std::string dealName(const testing::TestParamInfo<int>& info) {
    return "Deal" + std::to_string(info.param + 1);
}

}  // namespace tables_check
