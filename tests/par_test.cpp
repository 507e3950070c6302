// The par contract, the scores it is built from, the board cycle, and the table report.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/ddtable.h"
#include "analysis/par.h"

namespace {

using Row = std::array<int32_t, 5>;  // tricks in C, D, H, S, N

// Lays the rows out as seat * 5 + strain, the order that DdTable uses: West's no-trump tricks land
// in cell 3 * 5 + 4 = 19.
DdTable tableOf(const Row& north, const Row& east, const Row& south, const Row& west) {
    DdTable table{};
    const Row* rows[4] = {&north, &east, &south, &west};
    for (Seat seat = 0; seat < 4; ++seat)
        for (Strain strain = 0; strain < 5; ++strain) table[seat * 5 + strain] = (*rows[seat])[strain];
    return table;
}

// Finds and prints in one go, so a case checks the choice of contract and its wording together.
std::string parLine(int32_t board, const DdTable& table) {
    ParResult result;
    findParContract(board, table, result);
    std::ostringstream out;
    printParResult(out, result);
    return out.str();
}

// N and S make 4S, E and W 3H: a sacrifice in 5H pays for E/W unless it costs more than 4S.
const DdTable kSpadesAgainstHearts =
    tableOf({5, 5, 4, 10, 7}, {6, 6, 9, 3, 6}, {5, 5, 4, 10, 7}, {6, 6, 9, 3, 6});
// Only North and East make anything, 1N each.
const DdTable kBothMakeOneNoTrump =
    tableOf({5, 5, 5, 5, 7}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 6}, {5, 5, 5, 5, 6});
// N and S take 11 tricks in spades and make nothing else; E and W make nothing.
const DdTable kElevenInSpades =
    tableOf({6, 6, 6, 11, 6}, {3, 3, 3, 3, 3}, {6, 6, 6, 11, 6}, {3, 3, 3, 3, 3});
// South takes one more spade trick than North.
const DdTable kSouthBetterInSpades =
    tableOf({6, 6, 6, 9, 6}, {3, 3, 3, 3, 3}, {6, 6, 6, 10, 6}, {3, 3, 3, 3, 3});
// No entry reaches seven tricks, the fewest that make a contract at the one level.
const DdTable kNobodyMakes =
    tableOf({6, 5, 6, 4, 6}, {6, 6, 6, 6, 6}, {4, 6, 3, 6, 5}, {6, 2, 6, 6, 0});
// Only West makes anything: 1C, which vulnerable N/S would sooner defend than outbid.
const DdTable kWestOnlyInClubs =
    tableOf({6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}, {7, 6, 6, 6, 6});

// The table is held by pointer so that several boards can share one: the board alone changes the
// dealer and the vulnerability, and with them the par.
struct ParCase {
    const char* name;
    const DdTable* table;
    int32_t board;
    const char* line;
};

// East's nine heart tricks leave 5H two down. That costs 300 on board 1, less than the 420 of 4S,
// so the sacrifice pays; on board 3 E/W are vulnerable and it costs 500, so 4S stands; on board 4
// the game is worth 620 and 500 is cheap again. With eleven spade tricks 4S+1 and 5S= both score
// 450, and the lower contract is reported.
const ParCase kParCases[] = {
    {"sacrifice two down non vulnerable", &kSpadesAgainstHearts, 1, "5HX-2 E. N/S +300"},
    {"sacrifice too dear vulnerable", &kSpadesAgainstHearts, 3, "4S= S. N/S +420"},
    {"sacrifice against vulnerable game", &kSpadesAgainstHearts, 4, "5HX-2 W. N/S +500"},
    {"one no trump, dealer north", &kBothMakeOneNoTrump, 1, "1N= N. N/S +90"},
    {"one no trump taken over by dealer east", &kBothMakeOneNoTrump, 2, "1N= E. E/W +90"},
    {"one no trump, north before east", &kBothMakeOneNoTrump, 3, "1N= N. N/S +90"},
    {"lowest contract of best score", &kElevenInSpades, 1, "4S+1 N. N/S +450"},
    {"first bidder after dealer east declares", &kElevenInSpades, 2, "4S+1 S. N/S +650"},
    {"better hand declares, dealer north", &kSouthBetterInSpades, 1, "4S= S. N/S +420"},
    {"better hand declares, dealer east", &kSouthBetterInSpades, 2, "4S= S. N/S +620"},
    {"better hand declares, dealer south", &kSouthBetterInSpades, 3, "4S= S. N/S +420"},
    {"better hand declares, dealer west", &kSouthBetterInSpades, 4, "4S= S. N/S +620"},
    {"passed out", &kNobodyMakes, 1, "Passed Out"},
    {"passed out vulnerable", &kNobodyMakes, 13, "Passed Out"},
    {"east west part score", &kWestOnlyInClubs, 5, "1C= W. E/W +70"},
};

TEST(FindParContract, WritesTheParLineOfEachTableAndBoard) {
    for (const ParCase& c : kParCases) EXPECT_EQ(parLine(c.board, *c.table), c.line) << c.name;
}

TEST(FindParContract, FillsEveryFieldOfAMadeContract) {
    ParResult result;
    findParContract(1, kSpadesAgainstHearts, result);
    // The contract is 5H by East. The tricks field counts all tricks taken, 9 of the 11 needed,
    // and the score is seen from the declarer's side, so two down doubled is negative.
    EXPECT_EQ(result.level, 5);
    EXPECT_EQ(result.strain, 2);
    EXPECT_EQ(result.declarer, 1);
    EXPECT_EQ(result.tricks, 9);
    EXPECT_EQ(result.score, -300);
}

// The shift of -16 takes boards 1 to 13 to zero or below, so the cycle must hold there as well as
// above 16.
TEST(FindParContract, BoardSixteenLaterGivesTheSameResult) {
    for (const ParCase& c : kParCases)
        for (const int32_t shift : {16, -16, 160})
            EXPECT_EQ(parLine(c.board + shift, *c.table), c.line) << c.name << " shifted " << shift;
}

struct BoardRow {
    int32_t board;
    char dealer;
    bool northSouth;
    bool eastWest;
};

// Row i is board i + 1. The dealer moves one seat each board, while the vulnerability runs none,
// N/S, E/W, both and starts one step later in each group of four: board 1 has none, board 5 N/S,
// board 9 E/W and board 13 both.
constexpr BoardRow kBoardCycle[16] = {
    {1, 'N', false, false}, {2, 'E', true, false},  {3, 'S', false, true},  {4, 'W', true, true},
    {5, 'N', true, false},  {6, 'E', false, true},  {7, 'S', true, true},   {8, 'W', false, false},
    {9, 'N', false, true},  {10, 'E', true, true},  {11, 'S', false, false}, {12, 'W', true, false},
    {13, 'N', true, true},  {14, 'E', false, false}, {15, 'S', true, false}, {16, 'W', false, true},
};

// The board and the row are passed separately, so that a number outside 1 to 16 can be held to the
// row it should act like.
void expectBoardLike(int32_t board, const BoardRow& row) {
    EXPECT_EQ(seatChar(boardDealer(board)), row.dealer) << "board " << board;
    EXPECT_EQ(boardVulnerable(board, 0), row.northSouth) << "board " << board;
    EXPECT_EQ(boardVulnerable(board, 1), row.eastWest) << "board " << board;
}

TEST(BoardCycle, DealerAndVulnerabilityOfEachBoard) {
    for (const BoardRow& row : kBoardCycle) {
        expectBoardLike(row.board, row);
        expectBoardLike(row.board + 16, row);
        expectBoardLike(row.board + 16 * 1000, row);
    }
}

TEST(BoardCycle, BoardsOutsideOneToSixteenJoinTheCycle) {
    // behavesAs is a board from 1 to 16, hence the - 1 when it picks a row. In C++ -3 % 16 is -3,
    // so a negative remainder has to be lifted into the cycle to reach 13. INT32_MIN is a multiple
    // of 16 and acts like 16; subtracting 1 from it directly would overflow.
    struct Mapping {
        int32_t board;
        int32_t behavesAs;
    };
    // INT32_MAX = 16 * 134217727 + 15; INT32_MIN = -16 * 134217728.
    constexpr Mapping kMappings[] = {
        {0, 16}, {-3, 13}, {-15, 1}, {-16, 16}, {17, 1}, {32, 16}, {INT32_MAX, 15}, {INT32_MIN, 16},
        {INT32_MIN + 1, 1},
    };
    for (const Mapping& m : kMappings) expectBoardLike(m.board, kBoardCycle[m.behavesAs - 1]);
}

// Bidding goes clockwise from the dealer, who counts as first. With East dealing the order is E,
// S, W, N, so South is first for N/S and East for E/W.
TEST(FirstBidder, FirstSeatOfTheSideFromTheDealer) {
    // [side][dealer]
    constexpr char kExpected[2][5] = {"NSSN", "EEWW"};
    for (int32_t side = 0; side < 2; ++side)
        for (Seat dealer = 0; dealer < 4; ++dealer)
            EXPECT_EQ(seatChar(firstBidder(side, dealer)), kExpected[side][dealer])
                << "side " << side << " dealer " << dealer;
}

// The distance is counted clockwise from the first seat and wraps past West: from West to North it
// is 1, not -3. The order of the arguments therefore matters.
TEST(SeatDistance, PlaceOfEachSeatAfterEachDealer) {
    for (Seat a = 0; a < 4; ++a) {
        EXPECT_EQ(seatDistance(a, a), 0);
        EXPECT_EQ(seatDistance(a, nextSeat(a)), 1);
        EXPECT_EQ(seatDistance(a, partnerOf(a)), 2);
        EXPECT_EQ(seatDistance(a, nextSeat(partnerOf(a))), 3);
    }
}

// Contracts are numbered from 1 by level and then strain, so a higher index outbids a lower one:
// 4S is 3 * 5 + 3 + 1 = 19.
TEST(ContractIndex, AuctionOrder) {
    EXPECT_EQ(contractIndex(1, 0), 1);
    EXPECT_EQ(contractIndex(1, kNoTrumps), 5);
    EXPECT_EQ(contractIndex(2, 0), 6);
    EXPECT_EQ(contractIndex(4, 3), 19);
    EXPECT_EQ(contractIndex(5, 2), 23);
    EXPECT_EQ(contractIndex(7, kNoTrumps), 35);
}

TEST(SideContracts, DeclarerIsTheSidesBetterHandAtEveryLevel) {
    // Board 2, dealer East: South bids first for N/S, East for E/W.
    const DdTable table =
        tableOf({8, 7, 4, 5, 9}, {5, 3, 7, 6, 3}, {8, 9, 4, 5, 7}, {5, 3, 9, 8, 3});
    const SideContractTable contracts = sideContracts(2, table);
    // Where partners take equally many tricks, the one who bids first declares: clubs are 8 each
    // for N/S, so South. Where they differ, the better hand declares even if it bids later: North
    // has 9 in no trumps against 7, and West has 9 in hearts against 7.
    constexpr char kDeclarers[2][6] = {"SSSSN", "EEWWE"};
    for (int32_t side = 0; side < 2; ++side)
        for (Strain strain = 0; strain < 5; ++strain)
            for (int32_t level = 1; level <= 7; ++level)
                EXPECT_EQ(seatChar(contracts[side][contractIndex(level, strain)].declarer),
                          kDeclarers[side][strain])
                    << "side " << side << " strain " << strain << " level " << level;
    // N/S vulnerable on board 2: 2N by North with 9 tricks; E/W not: 3S by West with 8 tricks.
    EXPECT_EQ(contracts[0][contractIndex(2, kNoTrumps)].score, 150);
    // The same nine tricks are worth 150 in 2N but 600 in 3N, because the vulnerable game bonus
    // depends on the level bid.
    EXPECT_EQ(contracts[0][contractIndex(3, kNoTrumps)].score, 600);
    // West's eight spade tricks make 2S exactly, for 60 + 50. One level higher they are one short,
    // and the score turns into a doubled penalty.
    EXPECT_EQ(contracts[1][contractIndex(2, 3)].score, 110);
    EXPECT_EQ(contracts[1][contractIndex(3, 3)].score, -100);
}

// tricks is the total taken, not the number over or under the contract, and score is from the
// declarer's side, negative when the contract fails.
struct ScoreCase {
    Strain strain;
    int32_t level;
    int32_t tricks;
    bool vulnerable;
    int32_t score;
};

// 4S with 11 tricks, not vulnerable, is 120 + 300 for game + 30 for the overtrick = 450.
// Undertricks cost 100, 200, 200 and then 300 each when not vulnerable, so 7N with no trick is 500
// + 10 * 300 = 3500; vulnerable they cost 200 and then 300 each, so it is 200 + 12 * 300 = 3800.
constexpr ScoreCase kScoreCases[] = {
    // The worked examples.
    {4, 3, 9, false, 400},
    {3, 4, 11, false, 450},
    {2, 4, 10, true, 620},
    {0, 1, 7, false, 70},
    {0, 1, 7, true, 70},
    {4, 1, 7, false, 90},
    {2, 5, 8, false, -500},
    // Part scores up to 90 contract points, games from 100.
    {1, 4, 10, false, 130},
    {1, 4, 10, true, 130},
    {0, 5, 11, false, 400},
    {1, 5, 11, true, 600},
    {3, 3, 9, true, 140},
    {3, 4, 10, false, 420},
    {4, 2, 8, false, 120},
    {4, 3, 9, true, 600},
    // Overtricks at the trick value of the strain.
    {0, 1, 13, false, 190},
    {4, 1, 13, true, 270},
    {2, 2, 9, false, 140},
    {1, 3, 11, true, 150},
    // Slams.
    {3, 6, 12, false, 980},
    {3, 6, 12, true, 1430},
    {0, 6, 13, false, 940},
    {4, 7, 13, false, 1520},
    {4, 7, 13, true, 2220},
    {1, 7, 13, true, 2140},
    // Undertricks, doubled, whatever the strain.
    {0, 1, 6, false, -100},
    {4, 3, 7, false, -300},
    {3, 4, 7, false, -500},
    {2, 4, 6, false, -800},
    {1, 5, 6, false, -1100},
    {4, 7, 0, false, -3500},
    {0, 1, 6, true, -200},
    {4, 3, 7, true, -500},
    {3, 4, 7, true, -800},
    {2, 4, 6, true, -1100},
    {4, 7, 0, true, -3800},
};

// contractScore takes no doubling argument: fewer than level + 6 tricks alone makes the contract
// count as doubled.
TEST(ContractScore, MadeUndoubledDefeatedDoubled) {
    for (const ScoreCase& c : kScoreCases)
        EXPECT_EQ(contractScore(c.strain, c.level, c.tricks, c.vulnerable), c.score)
            << c.level << strainChar(c.strain) << " with " << c.tricks << " tricks, "
            << (c.vulnerable ? "vulnerable" : "not vulnerable");
}

TEST(PrintParResult, ContractResultDeclarerAndScoreFromNorthSouth) {
    struct PrintCase {
        ParResult result;
        const char* text;
    };
    // The fields are level, strain, declarer, tricks and score. A negative score is printed as a
    // gain for the other side: South's -500 becomes E/W +500. The sign after the strain compares
    // tricks with level + 6, so 2D with 11 is +3, and X appears only on failure. Level 0 means
    // that nobody bid.
    const PrintCase cases[] = {
        {{3, 4, 0, 9, 400}, "3N= N. N/S +400"},
        {{2, 1, 3, 11, 150}, "2D+3 W. E/W +150"},
        {{5, 3, 2, 8, -500}, "5SX-3 S. E/W +500"},
        {{6, 0, 1, 10, -500}, "6CX-2 E. N/S +500"},
        {{7, 4, 2, 13, 2220}, "7N= S. N/S +2220"},
        {{0, 0, 0, 0, 0}, "Passed Out"},
    };
    for (const PrintCase& c : cases) {
        std::ostringstream out;
        printParResult(out, c.result);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(PrintDdRow, DashBelowSevenTricksElseTheLevel) {
    struct RowCase {
        Row tricks;
        const char* text;
    };
    // A digit is the highest level that makes, tricks less six: 7 gives 1 and 13 gives 7. Exactly
    // six tricks still print a dash.
    const RowCase cases[] = {
        {{9, 6, 10, 5, 9}, "3-4-3"},
        {{0, 1, 2, 3, 6}, "-----"},
        {{7, 8, 11, 12, 13}, "12567"},
    };
    for (const RowCase& c : cases) {
        std::ostringstream out;
        printDdRow(out, c.tricks);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(PrintDdTable, RowsNorthSouthEastWestWithoutFinalLineEnd) {
    // The rows go in as N, E, S, W but come out as N, S, E, W, so East's row of eights is the
    // third line. The last line has no line end, so a caller that writes on must add one.
    const DdTable table =
        tableOf({7, 7, 7, 7, 7}, {8, 8, 8, 8, 8}, {13, 6, 9, 10, 11}, {0, 12, 6, 7, 9});
    std::ostringstream out;
    printDdTable(out, table);
    EXPECT_EQ(out.str(), "N 11111\nS 7-345\nE 22222\nW -6-13");
}

}  // namespace
