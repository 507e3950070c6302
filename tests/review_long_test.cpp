// The review's cost: a whole play of 52 cards against the opening-lead solve of the same deal,
// on deals of leads.txt, with the time of each written out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "analysis/review.h"
#include "play_support.h"
#include "review_support.h"

namespace {

using namespace play_support;
using namespace review_support;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool goOn(const TrickBounds&) { return true; }

// The opening-lead analysis's solve: every lead settled, one table.
double leadSolveSeconds(const Deal& deal) {
    const auto start = Clock::now();
    TranspositionTable table;
    const PlayRecord record;
    solveBounds(deal, record, table, {.refineEach = true, .report = goOn});
    return secondsSince(start);
}

TEST(ReviewTime, AWholePlayTakesAtMostTwiceTheOpeningLeadSolve) {
    const auto lines = dataLines("leads.txt");
    double leads = 0, reviews = 0;
    for (size_t i = 0; i < 20; ++i) {
        const Deal deal = dealFromWords(words(lines.at(i)));
        const double lead = leadSolveSeconds(deal);
        const std::vector<Card> cards = seededPlay(deal, kNumCards, static_cast<uint32_t>(i));
        const auto start = Clock::now();
        const PlayReview review = reviewPlay(deal, deal.trumps, deal.declarer, cards);
        const double whole = secondsSince(start);
        ASSERT_EQ(review.cards.size(), cards.size());
        std::printf("leads.txt %2zu: opening-lead solve %7.3f s, review of 52 cards %7.3f s\n", i,
                    lead, whole);
        // Below a few hundredths of a second the ratio is mostly the clock's noise.
        if (lead > 0.05) {
            EXPECT_LE(whole, 2 * lead) << "leads.txt " << i;
        }
        leads += lead;
        reviews += whole;
    }
    std::printf("total: opening-lead solves %.3f s, reviews %.3f s, ratio %.2f\n", leads,
                reviews, reviews / leads);
    EXPECT_LE(reviews, 2 * leads);
}

}  // namespace
