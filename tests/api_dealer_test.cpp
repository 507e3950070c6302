// The library's dealer, through the public headers only.
#include <gtest/gtest.h>

#include <string>

#include "tenace/tenace.h"

namespace {

int pointsOf(const std::string& hand) {
    int points = 0;
    for (const char c : hand) points += c == 'A' ? 4 : c == 'K' ? 3 : c == 'Q' ? 2 : c == 'J';
    return points;
}

TEST(LibraryDealer, DealsUnderTheConditionAroundTheFixedCards) {
    const std::array<std::string, 4> fixed = {"", "", "AKQJT98765432...", ""};
    tenace::Dealer dealer(9, "hcp(north) >= 15 && hcp(north) <= 17", fixed);
    tenace::Dealer again(9, "hcp(north) >= 15 && hcp(north) <= 17", fixed);
    for (int i = 0; i < 50; ++i) {
        const tenace::Deal deal = dealer.next();
        EXPECT_EQ(deal, again.next());
        EXPECT_EQ(deal.hand(tenace::Seat::South), "AKQJT98765432...");
        const int points = pointsOf(deal.hand(tenace::Seat::North));
        EXPECT_GE(points, 15);
        EXPECT_LE(points, 17);
    }
    EXPECT_NE(tenace::Dealer(1).next(), tenace::Dealer(2).next());
}

TEST(LibraryDealer, RefusesBadInputAndSaysWhenNoDealIsFound) {
    struct Case {
        std::string condition;
        std::array<std::string, 4> fixed;
        const char* message;
    };
    const Case cases[] = {
        {"hcp(nort) > 3", {}, "bad condition: column 5: expected a seat (north, east, south or "
                              "west), found 'nort'"},
        {"", {"A...", "", "A...", ""}, "bad fixed cards: the SA is fixed for two seats"},
        {"", {"AA...", "", "", ""}, "bad fixed cards: North's SA is named twice"},
        {"", {"", "AZ...", "", ""}, "bad fixed cards: East's \"AZ...\" is not "
                                    "spades.hearts.diamonds.clubs in rank letters"},
    };
    for (const Case& c : cases) {
        try {
            tenace::Dealer(1, c.condition, c.fixed);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const tenace::InvalidInput& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    tenace::Dealer rare(1, "hcp(north) > 37", {}, 2000);
    try {
        rare.next();
        ADD_FAILURE() << "a deal with more than 37 points";
    } catch (const tenace::NoDealFound& error) {
        EXPECT_STREQ(error.what(), "no deal satisfied the condition in 2000 tries");
    }
}

}  // namespace
