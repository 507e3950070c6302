// The review of a played deal: every value against the solver's own value of the position and
// against the testdata, what each card cost, claims and cards the play cannot follow.
#include <gtest/gtest.h>

#include "analysis/review.h"
#include "play_support.h"
#include "review_support.h"

namespace {

using namespace play_support;
using namespace review_support;

// A whole play of a deal of leads.txt: the start and the value after the lead are the
// testdata's, every later value the solver's from an empty table, and each cost the change
// of value against the card's side.
TEST(ReviewPlay, EveryValueIsTheSolversAndEveryCostItsChange) {
    const auto w = words(dataLines("leads.txt").at(6));
    const Deal deal = dealFromWords(w);
    const std::vector<Card> cards = seededPlay(deal, kNumCards, 6);
    const PlayReview review = reviewPlay(deal, deal.trumps, deal.declarer, cards);
    ASSERT_EQ(review.error, "");
    ASSERT_EQ(review.cards.size(), cards.size());
    EXPECT_EQ(review.start, 13 - std::stoi(w.at(19).substr(5)));
    const auto lead = std::find_if(w.begin() + 6, w.begin() + 19, [&](const std::string& entry) {
        return entry.rfind(cardName(cards[0]) + ":", 0) == 0;
    });
    ASSERT_NE(lead, w.begin() + 19);
    EXPECT_EQ(review.cards[0].declarerTricks, 13 - std::stoi(lead->substr(3)));
    int32_t before = review.start;
    for (size_t i = 0; i < cards.size(); ++i) {
        const ReviewedCard& card = review.cards[i];
        EXPECT_EQ(card.card, cards[i]);
        EXPECT_EQ(card.seat, deal.holder[cards[i]]);
        EXPECT_EQ(card.declarerTricks, freshDeclarerTricks(deal, cards, i + 1)) << "card " << i;
        const int32_t change = card.declarerTricks - before;
        EXPECT_EQ(card.cost, sideOf(card.seat) == sideOf(deal.declarer) ? -change : change);
        EXPECT_GE(card.cost, 0);
        before = card.declarerTricks;
    }
}

// The cards of a position of positions.txt: the last value is the testdata's, and a claim
// there is compared with it.
TEST(ReviewPlay, EndsAtTheTestdatasValueAndComparesTheClaim) {
    const auto w = words(dataLines("positions.txt").at(2));
    const Deal deal = dealFromWords(w);
    std::vector<Card> cards;
    size_t i = 7;
    for (; w[i] != "|"; ++i) cards.push_back(parseCardToken(w[i]));
    const Seat toPlay = letterIndex(w[i + 1], kSeatLetters);
    const int32_t sideTricks = std::stoi(w[i + 2]);
    PlayView view;
    replayPlay(deal, recordOf(cards, cards.size()), view);
    const int32_t side = sideOf(deal.declarer);
    const int32_t left = 13 - static_cast<int32_t>(cards.size()) / 4;
    const int32_t expected = view.tricksWon[side] +
                             (sideOf(toPlay) == side ? sideTricks : left - sideTricks);
    const PlayReview review = reviewPlay(deal, deal.trumps, deal.declarer, cards, expected + 1);
    ASSERT_EQ(review.error, "");
    EXPECT_EQ(review.cards.back().declarerTricks, expected);
    ASSERT_TRUE(review.claim);
    EXPECT_EQ(review.claim->tricks, expected + 1);
    EXPECT_EQ(review.claim->declarerTricks, expected);
    // North has won both tricks played: a claim of one is below them.
    EXPECT_EQ(reviewPlay(deal, deal.trumps, deal.declarer, cards, 1).error,
              "a claim of 1 trick: the declarer has won 2 and 11 are still to play");
}

// A play that cannot be followed stops at the card, naming its trick; the cards before stand.
TEST(ReviewPlay, StopsAtACardThatCannotBePlayed) {
    const auto w = words(dataLines("positions.txt").at(2));
    const Deal deal = dealFromWords(w);
    // East leads H6, South and West follow; North holds H8 alone in hearts.
    std::vector<Card> cards = {parseCardToken("H6"), parseCardToken("H5"), parseCardToken("H2")};
    struct Case {
        const char* card;
        const char* error;
    };
    const Case cases[] = {
        {"H6", "trick 1: H6 has been played already"},
        {"SA", "trick 1, card SA: North must follow suit"},
        {"SJ", "trick 1: SJ is not in North's hand"},
    };
    for (const Case& given : cases) {
        std::vector<Card> play = cards;
        play.push_back(parseCardToken(given.card));
        play.push_back(parseCardToken("SA"));
        const PlayReview review = reviewPlay(deal, deal.trumps, deal.declarer, play, 9);
        EXPECT_EQ(review.error, given.error);
        EXPECT_EQ(review.cards.size(), 3u);
        EXPECT_FALSE(review.claim);
    }
    // A stop flag set before the review ends it at once.
    TranspositionTable table;
    const StopFlag stop{true};
    EXPECT_THROW(reviewPlay(deal, deal.trumps, deal.declarer, cards, {}, table, &stop), SolveStopped);
    // A claim the position cannot give.
    const PlayReview review = reviewPlay(deal, deal.trumps, deal.declarer, cards, 14);
    EXPECT_EQ(review.error, "a claim of 14 tricks: the declarer has won 0 and 13 are still to play");
}

}  // namespace
