// Tables of 200 random endings of 1 to 8 cards a hand (the longer ones run in
// ending_tables_long_test).
#include "ending_tables.h"

namespace {

constexpr int kMostCards = 8;

TEST(EndingTables, EqualTheReferenceModeAndTheBruteForceSearch) {
    ending_tables::expectReferenceTables(kMostCards);
}

TEST(EndingTables, EqualThePeerLibraryWhenInstalled) { ending_tables::expectPeerTables(kMostCards); }

}  // namespace
