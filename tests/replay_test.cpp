// The replay of a play record into the state of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/replay.h"
#include "cli/program.h"
#include "support.h"

namespace {

using namespace testing_support;

// A whole deal whose play below (hearts trumps, South declarer, so West leads) has ruffs,
// an over-ruff, discards and a ruff as the last card of a trick:
//  1 W  S2 S3 SA S4  E     6 N  SQ D2 H2 H3  W    11 W  DQ DK DA H6  S
//  2 E  S5 S6 S7 SK  N     7 W  C8 C9 CT CJ  S    12 S  H7 H8 H9 HT  E
//  3 N  S8 S9 ST SJ  W     8 S  CQ H4 D3 H5  E    13 E  HJ HQ HK HA  N
//  4 W  C2 C3 CA C4  E     9 E  D4 D5 D6 D7  N
//  5 E  C5 C6 C7 CK  N    10 N  D8 D9 DT DJ  W
const char* const kHands[4] = {"KQ83.A9.K873.K93", "A95.JT5.A942.AT5", "T64.Q762.T5.QJ64",
                               "J72.K843.QJ6.872"};
const char* const kPlay =
    "S2 S3 SA S4 S5 S6 S7 SK S8 S9 ST SJ C2 C3 CA C4 C5 C6 C7 CK SQ D2 H2 H3 C8 C9 CT CJ "
    "CQ H4 D3 H5 D4 D5 D6 D7 D8 D9 DT DJ DQ DK DA H6 H7 H8 H9 HT HJ HQ HK HA";

// A four-card ending, one card a hand, North to lead: a spade led, ruffed, then a higher spade.
const char* const kEndingHands[4] = {"2...", ".2..", "A...", "3..."};

struct ReplayCase {
    const char* name;
    const char* const* hands;
    Strain trumps;
    Seat declarer;
    int32_t numPlayed;  // the first cards of `play`
    const char* play;
    Seat seatToPlay;
    std::array<int32_t, 2> tricksWon;
    const char* playable;  // in hand notation
};

const ReplayCase kReplayCases[] = {
    {"EmptyRecord", kHands, 2, 2, 0, kPlay, 3, {0, 0}, "J72.K843.QJ6.872"},
    {"AfterFirstTrick", kHands, 2, 2, 4, kPlay, 1, {0, 1}, "95.JT5.A942.AT5"},
    {"FourthHandFollows", kHands, 2, 2, 3, kPlay, 2, {0, 0}, "T64..."},
    {"ThirdHandVoid", kHands, 2, 2, 22, kPlay, 2, {2, 3}, ".Q762.T5.QJ"},
    {"FourthHandVoid", kHands, 2, 2, 23, kPlay, 3, {2, 3}, ".K843.QJ6.8"},
    {"OverRuffWins", kHands, 2, 2, 24, kPlay, 3, {2, 4}, ".K84.QJ6.8"},
    {"DiscardAfterRuff", kHands, 2, 2, 32, kPlay, 1, {3, 5}, ".JT.A94."},
    {"RuffAsLastCard", kHands, 2, 2, 44, kPlay, 2, {5, 6}, ".Q7.."},
    {"AllCards", kHands, 2, 2, 52, kPlay, 0, {6, 7}, ""},
    {"NoTrumpsLeadSuitWins", kHands, 4, 2, 24, kPlay, 0, {3, 3}, ".A9.K873.9"},
    {"EndingAfterRuff", kEndingHands, 2, 3, 2, "S2 H2 SA S3", 2, {0, 0}, "A..."},
    {"LeadSuitAfterRuffLoses", kEndingHands, 2, 3, 4, "S2 H2 SA S3", 1, {0, 1}, ""},
    {"EndingNoTrumps", kEndingHands, 4, 3, 4, "S2 H2 SA S3", 2, {1, 0}, ""},
};

void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.name; }

PlayRecord recordOf(const std::vector<std::string>& tokens) {
    PlayRecord record;
    for (const std::string& token : tokens)
        record.played[record.numPlayed++] = parseCardToken(token);
    return record;
}

class ReplayTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayTest, FillsTheView) {
    const ReplayCase& c = GetParam();
    Deal deal = dealFromHands(c.hands[0], c.hands[1], c.hands[2], c.hands[3]);
    deal.trumps = c.trumps;
    deal.declarer = c.declarer;
    std::vector<std::string> tokens = words(c.play);
    tokens.resize(c.numPlayed);
    const PlayRecord record = recordOf(tokens);

    PlayView view;
    view.status.fill(Playable);  // every field must be written
    replayPlay(deal, record, view);

    EXPECT_EQ(view.seatToPlay, c.seatToPlay);
    EXPECT_EQ(view.tricksWon, c.tricksWon);
    const int32_t completed = record.numPlayed / 4 * 4;
    const CardList playable = parseHand(c.playable);
    for (Card card = 0; card < kNumCards; ++card) {
        CardStatus expected = deal.holder[card] == kNoSeat ? NotDealt : InHand;
        for (int32_t i = 0; i < record.numPlayed; ++i)
            if (record.played[i] == card) expected = i < completed ? InPastTrick : InCurrentTrick;
        if (std::find(playable.begin(), playable.end(), card) != playable.end())
            expected = Playable;
        EXPECT_EQ(view.status[card], expected)
            << "card " << cardSuitChar(card) << cardRankChar(card);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayTest, ::testing::ValuesIn(kReplayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The seat to play and its legal cards in the positions of positions.txt, which come from an
// independent solver, must be what the replay of their cards gives.
TEST(ReplayPositions, SeatAndLegalCardsMatchTheData) {
    const auto lines = dataLines("positions.txt");
    ASSERT_EQ(lines.size(), 60u);
    for (const std::string& line : lines) {
        const auto w = words(line);
        Deal deal = dealFromHands(w[2], w[3], w[4], w[5]);
        deal.trumps = letterIndex(w[1], kStrainLetters);
        deal.declarer = letterIndex(w[0], kSeatLetters);
        size_t i = 7;
        std::vector<std::string> tokens;
        while (w[i] != "|") tokens.push_back(w[i++]);
        const Seat seat = letterIndex(w[i + 1], kSeatLetters);
        std::vector<Card> legal;
        for (size_t k = i + 3; k < w.size(); ++k) legal.push_back(parseCardToken(w[k]));

        PlayView view;
        replayPlay(deal, recordOf(tokens), view);
        EXPECT_EQ(view.seatToPlay, seat) << line;
        std::vector<Card> playable;
        for (Card card = 0; card < kNumCards; ++card)
            if (view.status[card] == Playable) playable.push_back(card);
        EXPECT_EQ(playable, legal) << line;
        EXPECT_EQ(view.tricksWon[0] + view.tricksWon[1], static_cast<int32_t>(tokens.size() / 4));
    }
}

}  // namespace
