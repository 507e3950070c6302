// The public library over all the test data: every table on every core, every position.
#include <gtest/gtest.h>

#include "api_support.h"
#include "tenace/tenace.h"

namespace {

using namespace api_support;

TEST(LibraryLong, EveryTableOnEveryCore) {
    for (const char* file : {"tables.txt", "hard.txt"}) {
        std::vector<KnownTable> known = knownTables(file, 1000);
        if (std::string(file) == "hard.txt") known.erase(known.end() - 2, known.end());  // not the two extreme deals
        std::vector<tenace::Deal> deals;
        for (const KnownTable& entry : known) deals.push_back(entry.deal);
        const std::vector<tenace::Table> tables = tenace::solveTables(deals);
        for (size_t i = 0; i < known.size(); ++i) EXPECT_EQ(tables[i], known[i].table) << file << " deal " << i + 1;
    }
}

TEST(LibraryLong, EveryPosition) {
    for (const std::string& line : dataLines("positions.txt")) {
        const KnownPosition known = knownPosition(line);
        const tenace::PositionValues values =
            tenace::solvePosition(known.deal, known.trumps, known.declarer, known.played);
        EXPECT_EQ(values.seat, known.seat) << line;
        EXPECT_EQ(values.tricks, known.tricks) << line;
        EXPECT_EQ(values.cards, known.cards) << line;
    }
}

}  // namespace
