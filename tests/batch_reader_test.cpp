// tenace-batch's input: PBN games and deal lines read into records, in process.
#include <gtest/gtest.h>

#include <sstream>
#include <system_error>

#include "batch/formats.h"
#include "batch/program.h"
#include "records/reader.h"
#include "batch_records.h"
#include "model/notation.h"
#include "tenace/types.h"

namespace {

using batch_records::readAll;
constexpr const char* kDeal = batch_records::kSampleDeal;

// Comments of every kind hold things that look like tags; unknown tags and sections are kept;
// good and bad games are mixed, with the bad ones' reasons and lines.
TEST(PbnReader, GamesWithCommentsUnknownTagsAndBadDeals) {
    const std::string text = std::string() +
        "% PBN 2.1\n"                                          // 1
        "\n"                                                    // 2
        "[Event \"Club\"] ; [Deal \"N:not this one\"]\n"        // 3
        "[Board \"7\"]\n"                                       // 4
        "{ a comment on two lines,\n"                          // 5
        "  [Deal \"N:nor this\"] }\n"                           // 6
        "[Dealer \"s\"]\n"                                      // 7
        "[Vulnerable \"Both\"]\n"                               // 8
        "[Deal \"" + kDeal + "\"]\n"                            // 9
        "[Auction \"S\"]\n"                                     // 10
        "1H Pass {with [Board \"99\"]} 4H Pass\n"               // 11
        "\n"                                                    // 12
        "[Board \"8\"]\n"                                       // 13
        "[Deal \"E:- T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\"]\n"  // 14
        "\n\n"                                                  // 15, 16
        "[Deal \"N:KQ76.642.T86.76 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\"]\n"
        "\n"                                                    // 18
        "[Event \"no deal\"]\n"                                 // 19
        "\n"
        "[Board \"x\"]\n"                                       // 21
        "[Dealer \"Q\"]\n"                                      // 22
        "[Deal \"W:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\"]\n"
        "\n"
        "[Board \"12\"]\n"                                      // 25
        "[Vulnerable \"\"]\n"                                   // 26
        "[Deal \"" + kDeal + "\"]";                             // 27, no line end
    const std::vector<BatchRecord> records = readAll(text);
    ASSERT_EQ(records.size(), 6u);

    const BatchRecord& first = records[0];
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(first.line, 9);
    EXPECT_EQ(first.board, 7);
    EXPECT_EQ(first.conditions.dealer, 2);
    EXPECT_EQ(first.conditions.vulnerable, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(dealString(first.deal), kDeal);
    ASSERT_TRUE(first.fromPbn);
    // The lines before the first tag, the tags and the section, as read.
    std::vector<std::string> lines;
    for (const PbnBlock& block : first.game.blocks)
        lines.insert(lines.end(), block.lines.begin(), block.lines.end());
    std::istringstream in(text);
    std::vector<std::string> expected;
    for (std::string line; expected.size() < 11 && std::getline(in, line);)
        expected.push_back(line);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(first.game.blocks.back().name, "Auction");

    // The one hand left out is the 13 cards the other three lack.
    EXPECT_EQ(records[1].error, "");
    EXPECT_EQ(dealString(records[1].deal),
              "N:8532.T.KQ74.Q982 KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3");
    EXPECT_EQ(records[1].line, 14);
    EXPECT_EQ(records[1].board, 8);
    EXPECT_EQ(records[2].error, "North holds 12 cards, not 13");
    EXPECT_EQ(records[2].line, 17);
    // No [Board]: the game's place in the file; the dealer and vulnerability of that board.
    EXPECT_EQ(records[2].board, 3);
    EXPECT_EQ(records[3].error, "the game has no [Deal] tag");
    EXPECT_EQ(records[3].line, 19);
    EXPECT_EQ(records[4].error, "[Dealer \"Q\"] names no seat N, E, S or W");
    EXPECT_EQ(records[4].board, 5);
    EXPECT_EQ(records[4].line, 22);  // the [Dealer] tag's line
    // An empty tag value leaves the cycle's: board 12 is dealt by West, N/S vulnerable.
    EXPECT_EQ(records[5].error, "");
    EXPECT_EQ(records[5].conditions.dealer, 3);
    EXPECT_EQ(records[5].conditions.vulnerable, (std::array<bool, 2>{true, false}));
    for (const BatchRecord& record : records) EXPECT_EQ(record.file, "in.pbn");
}

// A tag after the end of a comment on the comment's own line is part of it; a comment that
// never ends leaves the game without an end.
TEST(PbnReader, CommentsSpanningLines) {
    const std::vector<BatchRecord> records = readAll(
        std::string("[Board \"1\"] {\n} [Deal \"N:-\"]\n[Deal \"") + kDeal + "\"]\n\n" +
        "[Board \"2\"]\n[Deal \"" + kDeal + "\"] { not closed\n\n[Board \"3\"]\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].error, "");
    EXPECT_EQ(records[0].line, 3);
    EXPECT_EQ(records[0].game.blocks[0].lines.size(), 2u);
    // Reported at the line where the comment starts.
    EXPECT_EQ(records[1].error, "a { comment starts here and is never closed");
    EXPECT_EQ(records[1].line, 6);
    EXPECT_EQ(records[1].game.blocks.size(), 2u);
}

TEST(PbnReader, TagsAndTheirValues) {
    struct Case {
        std::string text;
        bool isTag;
        std::string name;
        std::string value;
    };
    const Case cases[] = {
        {"[Deal \"N:A.K.Q.J\"]", true, "Deal", "N:A.K.Q.J"},
        {"  [ Event  \"say \\\"hi\\\" \\\\ there\" ] ", true, "Event", "say \"hi\" \\ there"},
        {"[OptimumResultTable \"Declarer;Denomination\\2R;Result\\2R\"]", true,
         "OptimumResultTable", "Declarer;Denomination\\2R;Result\\2R"},
        {"[Board \"\"]", true, "Board", ""},
        {"[Board \"1\"", false, "", ""},
        {"[Board 1]", false, "", ""},
        {"[\"1\"]", false, "", ""},
        {"[Board \"1]", false, "", ""},
        {"Board \"1\"]", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto tag = parseTag(c.text);
        ASSERT_EQ(tag.has_value(), c.isTag) << c.text;
        if (!tag) continue;
        EXPECT_EQ(tag->name, c.name) << c.text;
        EXPECT_EQ(tag->value, c.value) << c.text;
    }
}

TEST(DealLines, DealStringsHandsBoardsAndRefusals) {
    struct Case {
        std::string line;
        int32_t board;        // the ordinal is 5
        std::string error;    // empty: the deal is kDeal
    };
    const Case cases[] = {
        {kDeal, 5, ""},
        {std::string(kDeal) + " 13 anything else", 13, ""},
        {"KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 -3", -3, ""},
        // A line of tables.txt: its first number is the board, the rest is ignored.
        {"KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 2 2 10 10", 2, ""},
        {"S:AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 KQ76.642.T86.764 T.J95.A952.AKJT5 x 9", 5, ""},
        {"kq76.642.t86.764 t.j95.a952.akjt5 aj94.akq873.j3.3 8532.t.kq74.q982 99999999999", 5,
         ""},
        {"KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3", 5,
         "a deal line holds a deal string or the hands of North, East, South and West, not 3 "
         "words"},
        // One hand left out, by a deal string of three hands or by "-", is filled in.
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3", 5, ""},
        {"S:AJ94.AKQ873.J3.3 - KQ76.642.T86.764 T.J95.A952.AKJT5", 5, ""},
        {"- T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 3", 3, ""},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5", 5, "a deal string holds four hands, this one 2"},
        {"N:KQ76.642.T86.764 - AJ94.AKQ873.J3.3 - 4", 4,
         "the deal leaves out the hands of East and West (\"-\"); only one can be filled in"},
        {"- - - 8532.T.KQ74.Q982 4", 4,
         "the deal leaves out the hands of North, East and South (\"-\"); only one can be filled "
         "in"},
        // The given hands are judged before the fourth is filled in from them.
        {"N:KQ76.642.T86.76 T.J95.A952.AKJT5 - 8532.T.KQ74.Q982", 5,
         "North holds 12 cards, not 13"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 - 8532.T.KQ74.Q98A", 5, "CA is held twice"},
        {"KQ76.642.T86.7643 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 1", 1,
         "North holds 14 cards, not 13"},
        {"KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q98 1", 1,
         "West holds 12 cards, not 13"},
        {"KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.QA92 1", 1,
         "CA is held twice"},
        {"KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q98X 1", 1,
         "West's hand \"8532.T.KQ74.Q98X\" is not spades.hearts.diamonds.clubs in rank letters"},
        {"N:KQ76.642.T86.764 - AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 4", 4, ""},
    };
    for (const Case& c : cases) {
        const BatchRecord record = dealLineRecord(c.line, "deals.txt", 17, 5);
        EXPECT_EQ(record.error, c.error) << c.line;
        EXPECT_EQ(record.board, c.board) << c.line;
        EXPECT_EQ(record.line, 17);
        EXPECT_FALSE(record.fromPbn);
        if (c.error.empty()) {
            EXPECT_EQ(dealString(record.deal), kDeal) << c.line;
        }
        // Without tags, dealer and vulnerability are the board's.
        EXPECT_EQ(record.conditions.dealer, boardDealer(c.board)) << c.line;
        EXPECT_EQ(record.conditions.vulnerable[1], boardVulnerable(c.board, 1)) << c.line;
    }
}

// One reading of deal strings: tenace-batch's PBN [Deal] tags and deal lines and the library's
// Deal::parse accept the same strings as the same deal, and refuse the same with the same reason.
TEST(DealText, TheBatchReaderAndTheLibraryReadDealStringsAlike) {
    const struct {
        std::string text;
        std::string refusal;  // empty: the sample deal
    } cases[] = {
        {kDeal, ""},
        {"e:T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982 KQ76.642.T86.764", ""},
        {"N:kq76.642.t86.764 t.j95.a952.akjt5 aj94.akq873.j3.3 8532.t.kq74.q982", ""},
        {"N:KQ76.642.1086.764 10.J95.A952.AKJ105 AJ94.AKQ873.J3.3 8532.10.KQ74.Q982", ""},
        {"N:KQ76.642.1086.764 1.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
         "East's hand \"1.J95.A952.AKJT5\" is not spades.hearts.diamonds.clubs in rank letters"},
        // One hand left out, as "-" or by giving three, holds the cards the others lack.
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 -", ""},
        {"W:- KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3", ""},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3", ""},
        {"E:T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982", ""},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5", "a deal string holds four hands, this one 2"},
        {"N:KQ76.642.T86.764 - AJ94.AKQ873.J3.3 -",
         "the deal leaves out the hands of East and West (\"-\"); only one can be filled in"},
        {"X:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982",
         "a deal string starts with N:, E:, S: or W:"},
        // The given hands are judged before the missing one is filled in from them.
        {"N:KQ76.642.T86.76 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3", "North holds 12 cards, not 13"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 - 8532.T.KQ74.Q98A", "CA is held twice"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q98X",
         "West's hand \"8532.T.KQ74.Q98X\" is not spades.hearts.diamonds.clubs in rank letters"},
        {"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982.",
         "West's hand \"8532.T.KQ74.Q982.\" is not spades.hearts.diamonds.clubs in rank letters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<BatchRecord> fromPbn = readAll("[Board \"1\"]\n[Deal \"" + c.text + "\"]\n");
        const std::vector<BatchRecord> fromLine = readAll(c.text + "\n");
        ASSERT_EQ(fromPbn.size(), 1u);
        ASSERT_EQ(fromLine.size(), 1u);
        EXPECT_EQ(fromPbn[0].error, c.refusal);
        EXPECT_EQ(fromLine[0].error, c.refusal);
        try {
            const tenace::Deal deal = tenace::Deal::parse(c.text);
            EXPECT_EQ(c.refusal, "");
            EXPECT_EQ(deal.toString(), kDeal);
            EXPECT_EQ(dealString(fromPbn[0].deal), kDeal);
            EXPECT_EQ(dealString(fromLine[0].deal), kDeal);
        } catch (const tenace::InvalidInput& refusal) {
            EXPECT_EQ(refusal.what(), "bad deal: " + c.refusal);
        }
    }
    // Four hands, one of them "-", alike.
    const tenace::Deal fromHands = tenace::Deal::fromHands(
        "KQ76.642.T86.764", "-", "AJ94.AKQ873.J3.3", "8532.T.KQ74.Q982");
    EXPECT_EQ(fromHands.toString(), kDeal);
    EXPECT_EQ(dealString(readAll("KQ76.642.T86.764 - AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\n")[0].deal), kDeal);
}

TEST(DealLines, CommentsAndBlankLinesAreSkippedAndRecordsNumbered) {
    const std::string text = std::string("# deals\n\n") + kDeal + "\n   \n% note\n" + kDeal +
                             " 40\nx\n" + kDeal + "\n";
    const std::vector<BatchRecord> records = readAll(text);
    ASSERT_EQ(records.size(), 4u);
    const int64_t lines[] = {3, 6, 7, 8};
    const int32_t boards[] = {1, 40, 3, 4};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].line, lines[i]) << i;
        EXPECT_EQ(records[i].board, boards[i]) << i;
        EXPECT_EQ(records[i].error.empty(), i != 2) << i;
    }
}

TEST(BatchOptions, ByteCounts) {
    struct Case {
        std::string text;
        std::optional<uint64_t> bytes;
    };
    const Case cases[] = {
        {"1048576", 1048576}, {"512k", 512 * 1024}, {"64M", 64ull << 20}, {"2G", 2ull << 30},
        {"", std::nullopt},   {"M", std::nullopt},  {"1T", std::nullopt}, {"1MB", std::nullopt},
        {"-1", std::nullopt}, {"17179869184G", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readByteCount(c.text), c.bytes) << c.text;
}

}  // namespace

namespace {

// A game of board `board` with the deal kDeal, its lines ended by `end`.
std::string game(int board, const std::string& end = "\n") {
    return "[Board \"" + std::to_string(board) + "\"]" + end + "[Deal \"" + kDeal + "\"]" + end;
}

// The three line-end conventions and a byte-order mark, in PBN files and in deal lines: every
// record is read, and the record carries the input's line end.
TEST(RecordReader, LineEndsAndByteOrderMark) {
    struct Case {
        std::string text;
        size_t records;
        std::string lineEnd;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string line = std::string(kDeal) + " 3";
    const Case cases[] = {
        {game(1) + "\n" + game(2), 2, "\n"},
        {game(1, "\r\n") + "\r\n" + game(2, "\r\n"), 2, "\r\n"},
        {game(1, "\r") + "\r" + game(2, "\r"), 2, "\r"},
        // A file converted twice: CRs before the LF all belong to the line end.
        {game(1, "\r\r\n") + "\r\r\n" + game(2, "\r\r\n"), 2, "\r\n"},
        {bom + game(1) + "\n" + game(2), 2, "\n"},
        {bom + line + "\r" + line + "\r", 2, "\r"},
        {bom + "# deals\r\n" + line + "\r\n", 1, "\r\n"},
    };
    for (const Case& c : cases) {
        const std::vector<BatchRecord> records = readAll(c.text);
        ASSERT_EQ(records.size(), c.records) << testing::PrintToString(c.text);
        for (const BatchRecord& record : records) {
            EXPECT_EQ(record.error, "") << testing::PrintToString(c.text);
            EXPECT_EQ(dealString(record.deal), kDeal) << testing::PrintToString(c.text);
            EXPECT_EQ(record.lineEnd, c.lineEnd) << testing::PrintToString(c.text);
        }
    }
}

// Several tags on one line are all read, around comments; "#" takes the previous game's value.
TEST(PbnReader, EveryTagOfALineAndValuesOfThePreviousGame) {
    const std::vector<BatchRecord> records = readAll(
        std::string("[Board \"7\"]\n[Deal \"") + kDeal +
        "\"] [Dealer \"N\"] [Vulnerable \"None\"]\n\n" +
        "[Board \"1\"] [Dealer \"E\"] {[Deal \"N:x\"]} [Vulnerable \"EW\"] [Deal \"" + kDeal +
        "\"] ; [Board \"9\"]\n\n" +
        "[Board \"5\"]\n[Dealer \"#\"]\n[Vulnerable \"#\"] [Deal \"#\"]\n");
    ASSERT_EQ(records.size(), 3u);
    struct Expected {
        int32_t board;
        Seat dealer;
        std::array<bool, 2> vulnerable;
    };
    const Expected expected[] = {{7, 0, {false, false}}, {1, 1, {false, true}}, {5, 1, {false, true}}};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].error, "") << i;
        EXPECT_EQ(dealString(records[i].deal), kDeal) << i;
        EXPECT_EQ(records[i].board, expected[i].board) << i;
        EXPECT_EQ(records[i].conditions.dealer, expected[i].dealer) << i;
        EXPECT_EQ(records[i].conditions.vulnerable, expected[i].vulnerable) << i;
    }
    // The game's lines are kept as read, one line with its four tags.
    EXPECT_EQ(records[1].game.blocks.size(), 4u);
    std::string joined;
    for (const PbnBlock& block : records[1].game.blocks) joined += block.lines.at(0);
    EXPECT_EQ(joined, std::string("[Board \"1\"] [Dealer \"E\"] {[Deal \"N:x\"]} [Vulnerable \"EW\"] "
                                  "[Deal \"") + kDeal + "\"] ; [Board \"9\"]");
}

// A { comment never closed is one bad record at its first line, even when it opens the file;
// a line past its bound ends the input with one bad record; a game past its bound is one bad
// record at its first line, and the next game is read as usual.
TEST(PbnReader, UnclosedCommentsAndBounds) {
    // Comments after the last game are kept as lines of no game.
    const std::vector<BatchRecord> trailing = readAll(game(1) + "\n% the end\n{ of the\nfile }\n");
    ASSERT_EQ(trailing.size(), 2u);
    EXPECT_TRUE(trailing[1].textOnly);
    EXPECT_EQ(trailing[1].error, "");
    EXPECT_EQ(trailing[1].line, 4);
    EXPECT_EQ(trailing[1].game.blocks.at(0).lines,
              (std::vector<std::string>{"% the end", "{ of the", "file }"}));

    const std::vector<BatchRecord> opening = readAll("{ notes\n" + game(1) + "\n" + game(2));
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].error, "a { comment starts here and is never closed");
    EXPECT_EQ(opening[0].line, 1);

    const std::string longLine(kMaxLineBytes + 1, 'x');
    const std::vector<BatchRecord> cut = readAll(game(1) + "\n" + longLine + "\n" + game(2));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].error, "");
    EXPECT_EQ(cut[1].error,
              "the line is longer than 1 MiB (1048576 bytes); the rest of the input is not read");
    EXPECT_EQ(cut[1].line, 4);
    const std::vector<BatchRecord> cutLines = readAll(std::string(kDeal) + "\n" + longLine);
    ASSERT_EQ(cutLines.size(), 2u);
    EXPECT_EQ(cutLines[1].line, 2);
    EXPECT_NE(cutLines[1].error, "");

    std::string big = game(1) + "{\n";
    for (size_t bytes = 0; bytes <= kMaxGameBytes; bytes += 1001) big += std::string(1000, 'c') + "\n";
    const std::vector<BatchRecord> large = readAll(big + "}\n\n" + game(2));
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large[0].error,
              "the game is longer than 1 MiB (1048576 bytes) and is not read: a { comment from "
              "line 3 is still open there");
    EXPECT_EQ(large[0].line, 1);
    EXPECT_TRUE(large[0].game.blocks.empty());
    EXPECT_EQ(large[1].error, "");
    EXPECT_EQ(large[1].board, 2);
}

// A buffer whose reads fail after its text, as a disk's might.
class FailingBuffer : public std::stringbuf {
  public:
    explicit FailingBuffer(const std::string& text) : std::stringbuf(text) {}

  protected:
    int_type underflow() override {
        const int_type next = std::stringbuf::underflow();
        if (traits_type::eq_int_type(next, traits_type::eof()))
            throw std::system_error(EIO, std::generic_category());
        return next;
    }
};

TEST(RecordReader, AReadErrorIsNoEndOfInput) {
    FailingBuffer buffer(game(1) + "\n" + game(2));
    std::istream in(&buffer);
    RecordReader reader(in, "in.pbn");
    std::vector<BatchRecord> records;
    while (auto record = reader.next()) records.push_back(std::move(*record));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].error, "");
    // At the line that could not be read; the game under way there is cut short.
    EXPECT_EQ(records[1].error, "cannot be read: Input/output error");
    EXPECT_EQ(records[1].line, 6);
}

// Input quoted in a message is escaped and cut, whatever its bytes and length.
TEST(RecordReader, MessagesQuoteTheInputEscapedAndShort) {
    const std::string hands = " T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"N:KQ76.642.T86.7\x1b[2J" + hands,
         "North's hand \"KQ76.642.T86.7\\x1b[2J\" is not spades.hearts.diamonds.clubs in rank "
         "letters"},
        {"N:" + std::string(500000, 'x') + hands,
         "North's hand \"" + std::string(40, 'x') +
             "...\" is not spades.hearts.diamonds.clubs in rank letters"},
        {"[Board \"1\"]\n[Dealer \"\x07\\\xff\"]\n[Deal \"" + std::string(kDeal) + "\"]",
         "[Dealer \"\\x07\\\\\\xff\"] names no seat N, E, S or W"},
        {"[Vulnerable \"" + std::string(100, '\x9b') + "\"]\n[Deal \"" + std::string(kDeal) + "\"]",
         "[Vulnerable \"" + [] {
             std::string shown;
             for (int i = 0; i < 10; ++i) shown += "\\x9b";
             return shown;
         }() + "...\"] is none of None, NS, EW and All"},
    };
    for (const Case& c : cases) {
        const std::vector<BatchRecord> records = readAll(c.text);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].error, c.error);
    }
}

}  // namespace

namespace {

// A file that gives ah| before md| in some deals and after it in others: each deal keeps its
// own board, and one without ah| is numbered by its place.
TEST(LinReader, BoardTagsOnBothSidesOfTheHands) {
    const std::string hands = "SAJ94HAKQ873DJ3C3,S8532HTDKQ74CQ982,SKQ76H642DT86C764,";
    const std::string auction = "mb|p|mb|p|mb|p|mb|p|";
    const std::string text = "md|3" + hands + "|ah|Board 5|sv|o|" + auction + "pg||\n" +
                             "ah|Board 6|md|4" + hands + "|sv|o|" + auction + "pg||\n" +
                             "md|1" + hands + "|sv|o|" + auction + "pg||\n" +
                             "ah|Board 9|md|1" + hands + "|sv|e|" + auction + "pg||\n";
    const std::vector<BatchRecord> records = readAll(text, "club.lin");
    ASSERT_EQ(records.size(), 4u);
    const int32_t boards[] = {5, 6, 3, 9};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].board, boards[i]) << i;
        EXPECT_EQ(records[i].line, static_cast<int64_t>(i + 1));
        EXPECT_EQ(records[i].error, "");
        EXPECT_EQ(dealString(records[i].deal), kDeal);
    }
    EXPECT_EQ(records[3].conditions.vulnerable, (std::array<bool, 2>{false, true}));

    // A deal over lines: its cards and faults carry their own lines.
    const std::vector<BatchRecord> played = readAll(
        "md|3" + hands + "|\nmb|1N|mb|p|mb|p|mb|p|\npc|D2|\npc|SX|\n", "club.lin");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].play.error, "trick 1: \"SX\" is no card");
    EXPECT_EQ(played[0].play.errorLine, 4);
    EXPECT_EQ(played[0].play.cardLines, (std::vector<int64_t>{3}));
}

// A board number that is none, negative or past the integer range, is refused with the record,
// never read as another number or as the record's place.
TEST(LinReader, RefusesBoardNumbersOutOfRange) {
    const std::string hands = "SAJ94HAKQ873DJ3C3,S8532HTDKQ74CQ982,SKQ76H642DT86C764,";
    const std::string play = "|sv|o|mb|p|mb|p|mb|p|mb|p|pg||\n";
    const std::string text = "ah|Board -5|md|3" + hands + play + "ah|Board 0|md|3" + hands + play +
                             "ah|Board 99999999999|md|3" + hands + play + "qx|o2147483648|md|3" + hands + play +
                             "ah|Board 2147483647|md|3" + hands + play;
    const std::vector<BatchRecord> records = readAll(text, "club.lin");
    ASSERT_EQ(records.size(), 5u);
    const char* const errors[] = {
        "ah|Board -5| holds no board number from 1 to 2147483647",
        "ah|Board 0| holds no board number from 1 to 2147483647",
        "ah|Board 99999999999| holds no board number from 1 to 2147483647",
        "qx|o2147483648| holds no board number from 1 to 2147483647",
        "",
    };
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(records[i].error, errors[i]) << i;
    EXPECT_EQ(records[4].board, 2147483647);
}

}  // namespace

namespace {

// Tags split over lines are read whole; lines that start as tags do but hold none make a game
// of their own with a message, so that no game is lost and later games keep their numbers.
TEST(PbnReader, TagsSplitOverLinesAndLinesOfNoTag) {
    const std::string deal = kDeal;
    const std::string text = "[Event\n  \"split over lines\"]\n\n"
                             "[Event No_quotes]\n\n"
                             "[Board\n\"4\"]  [Event \"a long\nname\"] ; note\n[Deal\n \"" +
                             deal.substr(0, 35) + "\n" + deal.substr(36) + "\"] {x}\n\n" +
                             "[Deal \"" + deal.substr(0, 35) + "\n[Board \"7\"]\n\n" +
                             "[Deal \"" + deal + "\"]\n";
    const std::vector<BatchRecord> records = readAll(text);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].error, "the game has no [Deal] tag");
    EXPECT_EQ(records[0].line, 1);
    ASSERT_EQ(records[0].game.blocks.size(), 1u);
    EXPECT_EQ(records[0].game.blocks[0].value, "split over lines");
    EXPECT_EQ(records[1].error,
              "the game has no [Deal] tag; line 4, \"[Event No_quotes]\", is no tag [Name \"Value\"]");
    EXPECT_EQ(records[1].line, 4);
    EXPECT_EQ(records[1].board, 2);
    EXPECT_EQ(records[2].error, "");
    EXPECT_EQ(records[2].board, 4);
    EXPECT_EQ(records[2].line, 9);
    EXPECT_EQ(dealString(records[2].deal), deal);
    EXPECT_EQ(findTag(records[2].game, "Event")->value, "a long name");
    // A tag never closed is no tag; the tag on the next line still is one.
    EXPECT_EQ(records[3].board, 7);
    EXPECT_NE(records[3].error.find("line 13, \"[Deal "), std::string::npos) << records[3].error;
    EXPECT_EQ(records[4].board, 5);
    EXPECT_EQ(records[4].error, "");
    // Every game is written back as it was read.
    std::string written;
    for (const BatchRecord& record : records) written += gameAsRead(record);
    EXPECT_EQ(written, text);
}

}  // namespace
