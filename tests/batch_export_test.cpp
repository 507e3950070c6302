// A board written as PBN and as LIN reads back through tenace-batch's reader as it was: the
// boards of the hand-record files in tests/data, and made-up boards for the cases those lack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/board_export.h"
#include "records/play_section.h"
#include "records/reader.h"
#include "batch_records.h"
#include "review_support.h"
#include "support.h"

namespace {

using batch_records::readAll;
using batch_records::kSampleDeal;

// The contract, play and claim as the record's file gives them.
RecordedPlay playOf(const BatchRecord& record) { return record.fromPbn ? readPbnPlay(record.game) : record.play; }

BatchRecord withDetails(BatchRecord record) {
    if (record.fromPbn) record.details = readPbnDetails(record.game);
    return record;
}

// What the board is to a reader: everything the writers write.
void expectSameBoard(const BatchRecord& written, const BatchRecord& read, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.board, written.board);
    EXPECT_EQ(read.conditions.dealer, written.conditions.dealer);
    EXPECT_EQ(read.conditions.vulnerable, written.conditions.vulnerable);
    EXPECT_EQ(dealString(read.deal), dealString(written.deal));
    const RecordedPlay before = playOf(written), after = playOf(read);
    EXPECT_EQ(after.error, "");
    EXPECT_EQ(after.hasContract, before.hasContract);
    if (before.hasContract) {
        EXPECT_EQ(after.level, before.level);
        EXPECT_EQ(after.doubled, before.doubled);
        EXPECT_EQ(after.trumps, before.trumps);
        EXPECT_EQ(after.declarer, before.declarer);
    }
    EXPECT_EQ(after.cards, before.cards);
    EXPECT_EQ(after.claim, before.claim);
    EXPECT_EQ(read.details.calls, written.details.calls);
    EXPECT_EQ(read.details.players, written.details.players);
    EXPECT_EQ(read.details.event, written.details.event);
}

// The one board a writer's text holds, read as a file of that name.
BatchRecord readBack(const std::string& text, const std::string& file) {
    const std::vector<BatchRecord> records = readAll(text, file);
    EXPECT_EQ(records.size(), 1u) << text;
    return records.empty() ? BatchRecord{} : withDetails(records[0]);
}

// Both writers' texts read back as the board; LIN, which names a contract by its auction, gets
// one written for a board that has none.
void expectBothReadBack(const BatchRecord& board, const std::string& what) {
    expectSameBoard(board, readBack(pbnBoardText(board), "out.pbn"), what + " as PBN");
    const BatchRecord lin = readBack(linBoardText(board), "out.lin");
    BatchRecord expected = board;
    if (board.details.calls.empty()) expected.details.calls = lin.details.calls;
    expectSameBoard(expected, lin, what + " as LIN");
}

// The record as the writers take it: its play in `play`, whatever file it came from.
BatchRecord exportable(BatchRecord record) {
    record = withDetails(record);
    record.play = playOf(record);
    record.fromPbn = false;
    return record;
}

TEST(BoardExport, EveryBoardOfTheTestFilesReadsBackAsItWas) {
    size_t played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TENACE_TEST_DATA)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".pbn") && !name.ends_with(".lin")) continue;
        for (const BatchRecord& record : readAll(testing_support::fileBytes(entry.path()), name)) {
            if (!record.error.empty() || record.textOnly) continue;
            const BatchRecord board = exportable(record);
            if (!board.play.error.empty()) continue;
            played += board.play.cards.empty() ? 0 : 1;
            expectBothReadBack(board, name + " board " + std::to_string(board.board));
        }
    }
    EXPECT_GE(played, 4u);  // the BBO exports and the standard forms have plays
}

// The sample deal under a contract, with the details the cases change.
BatchRecord sampleBoard(int32_t level, Strain trumps, Seat declarer, int32_t doubled) {
    BatchRecord board;
    board.board = 7;
    board.conditions = {.dealer = 1, .vulnerable = {false, true}};
    EXPECT_EQ(readDealString(kSampleDeal, board.deal), "");
    board.deal.trumps = trumps;
    board.deal.declarer = declarer;
    board.play.hasContract = level > 0;
    board.play.level = level;
    board.play.trumps = trumps;
    board.play.declarer = declarer;
    board.play.doubled = doubled;
    return board;
}

TEST(BoardExport, MadeUpBoardsReadBackAsTheyWere) {
    struct Case {
        const char* what;
        BatchRecord board;
    };
    std::vector<Case> cases;
    {
        BatchRecord board = sampleBoard(4, 3, 2, 2);  // 4SXX by South, no auction given
        board.play.cards = review_support::seededPlay(board.deal, 10, 5);  // ends inside a trick
        cases.push_back({"redoubled, no auction, a trick half played", board});
    }
    {
        BatchRecord board = sampleBoard(3, kNoTrumps, 0, 1);  // North bid no trumps first
        board.details.calls = {"Pass", "1C!", "1D", "1NT", "Pass", "3NT", "X!", "Pass", "Pass", "Pass"};
        board.play.cards = review_support::seededPlay(board.deal, 8, 2);
        board.play.claim = 7;
        cases.push_back({"doubled, with its auction, ending in a claim", board});
    }
    {
        BatchRecord board = sampleBoard(2, 1, 0, 0);
        board.play.claim = 8;
        board.details.players = {"O'Neil \"the\" \\dealer\\", "", "Li", "van Dijk"};
        board.details.event = "Spring pairs";
        cases.push_back({"a claim before any card, names with quotes and backslashes", board});
    }
    {
        BatchRecord board = sampleBoard(0, 0, 0, 0);
        board.details.calls = {"Pass", "Pass", "Pass", "Pass"};
        cases.push_back({"passed out", board});
    }
    for (const Case& given : cases) expectBothReadBack(given.board, given.what);
    // The auction made for the redoubled contract: East deals, South bids, West doubles, North
    // redoubles.
    EXPECT_EQ(readBack(linBoardText(cases[0].board), "out.lin").details.calls,
              (std::vector<std::string>{"Pass", "4S", "X", "XX", "Pass", "Pass", "Pass"}));
}

// What the written text holds beyond what reads back: the result of a whole play, the auction
// left out when it no longer ends in the contract, and LIN's separators in names.
TEST(BoardExport, WritesTheResultAndLeavesOutWhatNoLongerFits) {
    // Each seat holds one suit: North's spades are trumps, and North wins every trick.
    BatchRecord board;
    board.deal = testing_support::dealFromHands("AKQJT98765432...", ".AKQJT98765432..",
                                                "..AKQJT98765432.", "...AKQJT98765432");
    board.deal.trumps = 3;
    board.board = 1;
    board.conditions = {};
    board.play.hasContract = true;
    board.play.level = 7;
    board.play.trumps = 3;
    board.play.cards = review_support::seededPlay(board.deal, kNumCards, 1);
    board.details.calls = {"1S", "Pass", "Pass", "Pass"};  // the contract was changed to 7S since
    board.details.players = {"a|b", "c,d", "", ""};
    const std::string pbn = pbnBoardText(board);
    EXPECT_NE(pbn.find("[Result \"13\"]\n"), std::string::npos) << pbn;
    EXPECT_EQ(pbn.find("[Auction"), std::string::npos) << pbn;
    EXPECT_EQ(pbn.find('*'), std::string::npos) << pbn;  // the play is whole
    const BatchRecord lin = readBack(linBoardText(board), "out.lin");
    EXPECT_EQ(lin.details.calls, (std::vector<std::string>{"7S", "Pass", "Pass", "Pass"}));
    EXPECT_EQ(lin.details.players[0], "a b");
    EXPECT_EQ(lin.details.players[1], "c d");
    EXPECT_EQ(lin.play.cards, board.play.cards);
}

}  // namespace
