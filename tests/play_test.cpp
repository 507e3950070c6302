// Interactive play driven through the real program: refused and taken words, "restart", the
// end of a trick, the end of the deal and the end of input.
#include "play_support.h"

namespace {

using namespace play_support;

// East declares no trumps; South leads. The first solve must show the values of leads.txt.
TEST(InteractivePlay, RefusesWhatIsNotPlayableAndSolvesEachNewPosition) {
    const auto line = dataLines("leads.txt").at(6);
    const auto w = words(line);
    ASSERT_EQ(w[0] + w[1], "EN");
    const std::vector<Step> steps = {
        {"XX", false},        // no card
        {"S", false},         // no rank
        {"HA", false},        // West's card, while South leads
        {"Restart", false},   // not the restart word
        {"restartx", false},  // nor this
        {"h7", true},         // South leads the heart seven; lower case is fine
        {"S9", false},        // West holds hearts: a revoke
        {"H7", false},        // already played
        {"restart", true},    // the same position from an empty table
        {"H2", true},
        {"H3", true},
        {"H8", true},  // East's eight wins the trick
        {"SA", true},  // and leads; input ends in the middle of the trick
    };
    const auto solves = checkPlayRun(dealFromWords(w), steps);
    ASSERT_EQ(solves.size(), 7u);
    const SolveValues leads = valuesFromWords(
        std::stoi(w[19].substr(5)), std::vector<std::string>(w.begin() + 6, w.begin() + 19));
    EXPECT_EQ(settledDisplay(solves[0]), settledDisplay(leads));
    EXPECT_EQ(solves[1].overall, 13 - 3);  // the defenders take 3 after the heart seven
}

// A whole deal: the cards of a line of positions.txt, whose values the display must reach,
// then the lowest playable card each time to the end. After the last card there is nothing
// to solve, every word but "restart" is refused, and the end of input ends the program.
TEST(InteractivePlay, PlaysADealToTheEnd) {
    const auto line = dataLines("positions.txt").at(9);
    const auto w = words(line);
    const Deal deal = dealFromWords(w);
    PlayRecord record;
    std::vector<Step> steps;
    for (size_t i = 7; w[i] != "|"; ++i) {
        steps.push_back({w[i], true});
        record.played[record.numPlayed++] = parseCardToken(w[i]);
    }
    const size_t fromData = steps.size();
    while (record.numPlayed < kNumCards) {
        PlayView view;
        replayPlay(deal, record, view);
        Card card = 0;
        while (view.status[card] != Playable) ++card;
        steps.push_back({std::string{cardSuitChar(card), cardRankChar(card)}, true});
        record.played[record.numPlayed++] = card;
    }
    for (const char* word : {"SA", "restartx", "restart", "c2", "XX", "restart"})
        steps.push_back({word, std::string(word) == "restart"});

    const auto solves = checkPlayRun(deal, steps);
    ASSERT_EQ(solves.size(), 55u);
    const auto bar = std::find(w.begin() + 7, w.end(), "|");
    const SolveValues expected =
        valuesFromWords(std::stoi(bar[2]), std::vector<std::string>(bar + 3, w.end()));
    EXPECT_EQ(settledDisplay(solves[fromData]), settledDisplay(expected));
    EXPECT_EQ(solves[52].overall, -1);  // nothing shown after the last card
}

}  // namespace
