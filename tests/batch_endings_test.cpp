// tenace-batch on endings (fewer than 13 cards a hand): every format of a deal line of two
// cards a hand worked out by hand, the refusals, and the review of an ending's PBN play led by
// the seat its [Play] tag names.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "batch_support.h"

namespace {

using batch_support::BatchRun;
using batch_support::runBatch;

// North holds the top spades, East the next two, South two hearts, West two diamonds. Board 3:
// South deals, East-West vulnerable.
const std::string kEndingLine = "N:AK... QJ... .32.. ..32. 3\n";

TEST(BatchEndings, EveryFormatGivesTheTableAndNoPar) {
    const struct {
        std::string format;
        std::string output;
    } cases[] = {
        {"text", "Board 3\nN 2 0 2 2 2\nS 0 0 2 2 0\nE 0 2 0 0 0\nW 0 2 0 0 0\n"},
        {"csv", "3,S,EW,N:AK... QJ... .32.. ..32.,2,2,2,0,2,0,2,2,0,0,0,0,0,2,0,0,0,0,2,0,,\n"},
        {"pbn",
         "[Board \"3\"]\n[Dealer \"S\"]\n[Vulnerable \"EW\"]\n[Deal \"N:AK... QJ... .32.. ..32.\"]\n"
         "[DoubleDummyTricks \"22202022000002000020\"]\n"
         "[OptimumResultTable \"Declarer;Denomination\\2R;Result\\2R\"]\n"
         "N NT  2\nN  S  2\nN  H  2\nN  D  0\nN  C  2\n"
         "S NT  0\nS  S  2\nS  H  2\nS  D  0\nS  C  0\n"
         "E NT  0\nE  S  0\nE  H  0\nE  D  2\nE  C  0\n"
         "W NT  0\nW  S  0\nW  H  0\nW  D  2\nW  C  0\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const BatchRun run = runBatch({"-q", "-f", c.format}, kEndingLine);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "");
        const size_t header = c.format == "csv" ? run.output.find('\n') + 1 : 0;
        EXPECT_EQ(run.output.substr(header), c.output);
    }
    const BatchRun json = runBatch({"-q", "-f", "json"}, kEndingLine);
    const auto object = nlohmann::json::parse(json.output);
    EXPECT_EQ(object.at("deal_tricks"), 2);
    EXPECT_TRUE(object.at("par").is_null());
    EXPECT_EQ(object.at("tricks").at("E").at("D"), 2);
    EXPECT_EQ(object.at("tricks").at("N").at("NT"), 2);
    // A full deal's line has no deal_tricks.
    const BatchRun full = runBatch(
        {"-q", "-f", "json"}, "N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\n");
    EXPECT_FALSE(nlohmann::json::parse(full.output).contains("deal_tricks"));
}

TEST(BatchEndings, HandsOfUnequalSizesOrLeftOutAreRefused) {
    const struct {
        std::string line;
        std::string message;
    } cases[] = {
        {"N:AK... Q... J... T...", "North holds 2 cards, East 1: every hand holds as many cards"},
        {"AK... QJ... .32.. ...", "West holds no cards"},
        {"N:AK... QJ... .32..",
         "West's hand is left out (\"-\"), which only a deal of 13 cards a hand can fill in"},
        {"N:A... A... K... Q...", "SA is held twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const BatchRun run = runBatch({"-q"}, c.line + "\n" + kEndingLine);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "tenace-batch: (standard input):1: " + c.message + "\n");
        EXPECT_EQ(run.output.substr(0, 8), "Board 3\n") << "the good line after it is still solved";
    }
}

// The game of the ending at no trumps by North, its play section led by `leader` (the cards in
// the section's columns from that seat).
std::string endingGame(const std::string& leader, const std::string& tricks) {
    return "[Board \"1\"]\n[Deal \"N:AK... QJ... .32.. ..32.\"]\n[Contract \"1NT\"]\n"
           "[Declarer \"N\"]\n[Play \"" + leader + "\"]\n" + tricks + "*\n";
}

TEST(BatchEndings, AReviewStartsAtTheSeatThePlayTagNames) {
    const BatchRun run = runBatch({"-q", "--review", "-f", "json"},
                                  endingGame("S", "H2 D2 SK SJ\nH3 D3 SA SQ\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    const auto review = nlohmann::json::parse(run.output).at("review");
    EXPECT_EQ(review.at("start"), 2);
    ASSERT_EQ(review.at("cards").size(), 8u);
    EXPECT_EQ(review.at("cards")[0].at("seat"), "S");
    EXPECT_EQ(review.at("cards")[7].at("declarer_tricks"), 2);
    // West on lead with West's diamonds: North-South take nothing.
    const BatchRun west = runBatch({"-q", "--review", "-f", "json"},
                                   endingGame("W", "D2 SK SJ H2\nD3 SA SQ H3\n"));
    EXPECT_EQ(west.errors, "");
    EXPECT_EQ(nlohmann::json::parse(west.output).at("review").at("start"), 0);
}

}  // namespace
