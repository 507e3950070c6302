// Tables of 200 random endings of 1 to 12 cards a hand.
#include "ending_tables.h"

namespace {

constexpr int kMostCards = 12;

TEST(EndingTablesLong, EqualTheReferenceModeAndTheBruteForceSearch) {
    ending_tables::expectReferenceTables(kMostCards);
}

TEST(EndingTablesLong, EqualThePeerLibraryWhenInstalled) {
    ending_tables::expectPeerTables(kMostCards);
}

}  // namespace
