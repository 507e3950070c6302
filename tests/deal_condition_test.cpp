/*
 * Checks the text conditions that deals are filtered by: the value a condition gives on a known
 * deal, the exact message for bad text, and what dealSatisfying hands back or reports when its
 * tries run out. Valid text goes through compiled(), which records a failure if the text is
 * refused, and is evaluated on the hands of fixedDeal(). Generated deals are judged by a separate
 * count over the card bits, so there the condition language is not checked against itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "model/deal_condition.h"
#include "model/notation.h"

namespace {

// N AK9.KT9.854.A876, E Q83.Q.AK97.Q5432, S T54.A76542.32.KT, W J762.J83.QJT6.J9.
Hands fixedDeal() {
    // An empty string from splitDealString means the deal was accepted. With N named first,
    // texts[0] is north's hand, which matches seat 0 here.
    HandTexts texts;
    EXPECT_EQ(splitDealString("N:AK9.KT9.854.A876 Q83.Q.AK97.Q5432 T54.A76542.32.KT "
                              "J762.J83.QJT6.J9", texts), "");
    // The braces zero the four sets, which the loop needs because it only adds bits to them.
    Hands hands{};
    for (Seat seat = 0; seat < 4; ++seat)
        for (const Card card : parseHand(texts[seat])) hands[seat] |= cardBit(card);
    return hands;
}

DealCondition compiled(const std::string& text) {
    std::string error;
    std::optional<DealCondition> condition = DealCondition::compile(text, error);
    EXPECT_TRUE(condition) << text << ": " << error;
    // The ASSERT macros need a void function, so a refused text is recorded by EXPECT_TRUE and the
    // function goes on. The constant condition 0 then stands in, so that an empty optional is
    // never dereferenced.
    return condition ? *condition : *DealCondition::compile("0", error);
}

TEST(DealCondition, EvaluatesOnAFixedDeal) {
    struct Case {
        const char* text;
        int64_t value;
    };
    // Comparisons give 1 or 0, which can be compared again: 5 > 3 > 0 becomes 1 > 0. Division
    // truncates toward zero, dividing by zero or taking its remainder gives 0, and the largest
    // int64 plus 1 wraps to a negative number. Pattern digits run spades, hearts, diamonds, clubs,
    // and pattern terms apply from left to right: east is 3145, so removing 3145 from any 5431
    // loses the match and adding it back restores it.
    const Case cases[] = {
        {"hcp(north)", 14},
        {"hcp(north) + hcp(east) + hcp(south) + hcp(west)", 40},
        {"hcp(north) >= 15 && hcp(north) <= 17", 0},
        {"hcp(east, diamonds)", 7},
        {"HCP(North) == 14", 1},
        {"hearts(south)", 6},
        {"spades(west) * 1000 + hearts(west) * 100 + diamonds(west) * 10 + clubs(west)", 4342},
        {"controls(north)", 6},
        {"controls(east, diamonds)", 3},
        {"losers(north)", 8},   // AK9 1, KT9 2, 854 3, A876 2
        {"losers(east)", 6},    // Q83 2, Q 1, AK97 1, Q5432 2
        {"losers(south)", 8},   // T54 3, A76542 2, 32 2, KT 1
        {"losers(east, spades)", 2},
        {"hascard(west, SJ)", 1},
        {"hascard(west, js)", 1},
        {"hascard(north, S10)", 0},
        {"hascard(south, 10s)", 1},
        {"shape(north, any 4333)", 1},
        {"shape(north, 3334)", 1},
        {"shape(north, 4333)", 0},
        {"shape(east, any 5431)", 1},
        {"shape(east, 3145 - any 5431)", 0},
        {"shape(east, xx4x)", 1},
        {"shape(east, x5xx)", 0},
        {"shape(east, 4333 + x1xx)", 1},
        {"shape(east, any 5431 - 3145 + 3145)", 1},
        {"shape(south, any 6xxx) && !shape(south, any 6331)", 1},
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"7 / 2 * 2 + 7 % 2", 7},
        {"-3 - -4", 1},
        {"-7 / 2", -3},
        {"10 / 0 + 10 % 0", 0},
        {"9223372036854775807 + 1 < 0", 1},
        {"1 < 2 == 1", 1},
        {"!0 && not 0 and 1", 1},
        {"0 || 0 or 2 > 1", 1},
        {"!(hcp(north) > 10)", 0},
        {"5 > 3 > 0", 1},
    };
    const Hands hands = fixedDeal();
    for (const Case& c : cases) EXPECT_EQ(compiled(c.text).evaluate(hands), c.value) << c.text;
}

TEST(DealCondition, SyntaxErrorsNameTheColumnAndWhatWasExpected) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Columns count from 1, and an error at the end points one past the last character:
    // "hcp(north" has 9 characters, so its missing bracket is at column 10. Fixed digits must be
    // able to make 13 cards: 4442 adds up to 14, and 9xx5 already holds 14 before either x.
    const Case cases[] = {
        {"", "column 1: expected a number, a function or '(', found the end"},
        {"hcp(nort)", "column 5: expected a seat (north, east, south or west), found 'nort'"},
        {"hcp(north", "column 10: expected ')', found the end"},
        {"hcp(north) >=", "column 14: expected a number, a function or '(', found the end"},
        {"hcp north", "column 5: expected '(', found 'north'"},
        {"hcp(north, trumps)", "column 12: expected a suit (spades, hearts, diamonds or clubs), "
                               "found 'trumps'"},
        {"hcp(north) = 15", "column 12: unexpected character '='"},
        {"hcp(north) 15", "column 12: expected an operator or the end, found '15'"},
        {"foo(north)", "column 1: expected a number, a function or '(', found 'foo'"},
        {"hascard(north, SZ)", "column 16: expected a card such as SA or H9, found 'SZ'"},
        {"hascard(north)", "column 14: expected ',', found ')'"},
        {"shape(north, 4432 + 44)",
         "column 21: expected a shape pattern such as 5431 or 5xxx, found '44'"},
        {"shape(north, 4442)", "column 14: the pattern 4442 does not add up to 13 cards"},
        {"shape(north, 9xx5)", "column 14: the pattern 9xx5 holds more than 13 cards"},
        {"shape(north, any)", "column 17: expected a shape pattern such as 5431 or 5xxx, found ')'"},
        {"99999999999999999999", "column 1: the number 99999999999999999999 is too large"},
        {"12ab > 3", "column 1: expected a number, found '12ab'"},
        {"(1 + 2", "column 7: expected ')', found the end"},
        {"1 && && 2", "column 6: expected a number, a function or '(', found '&&'"},
        {std::string(65, '(') + "1" + std::string(65, ')'), "column 65: nested more than 64 deep"},
        {std::string(65, '!') + "1", "column 65: nested more than 64 deep"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a message left by an earlier case cannot satisfy
        // this one.
        std::string error;
        EXPECT_FALSE(DealCondition::compile(c.text, error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
    }
    // At the cap itself the condition compiles and runs.
    const std::string deepest = std::string(64, '(') + "1 + 2" + std::string(64, ')') + " * 2";
    // The brackets hold 3 and 3 * 2 is 6, so the operator after the 64 closing brackets must still
    // be applied.
    EXPECT_EQ(compiled(deepest).evaluate(fixedDeal()), 6);
    // The deepest stack: at each bracket a pending value for every binary level.
    std::string chain;
    // Each pass leaves six left operands waiting, one per operator, and then opens a bracket. Each
    // bracket is worth 1: with 1 inside the next one, 1 + 1 * 1 is 2, 1 < 2 is 1, and the ==, &&
    // and || keep it at 1.
    for (int i = 0; i < 64; ++i) chain += "1 || 1 && 1 == 1 < 1 + 1 * (";
    EXPECT_EQ(compiled(chain + "1" + std::string(64, ')')).evaluate(fixedDeal()), 1);
    std::string error;
    // The bracket in front makes the chain's last one the 65th. The prefix is 5 characters and
    // each pass 28, so it stands at column 5 + 64 * 28 = 1797.
    EXPECT_FALSE(DealCondition::compile("1 + (" + chain + "1" + std::string(65, ')'), error));
    EXPECT_EQ(error, "column 1797: nested more than 64 deep");  // the innermost bracket
}

// The figures the 1NT condition names, counted card by card.
bool strongBalancedWithHeartsOpposite(const Hands& hands) {
    int points = 0;
    std::array<int, 4> lengths{};
    for (Card card = 0; card < kNumCards; ++card)
        if (hands[0] & cardBit(card)) {
            // Rank 9 is the jack and rank 12 the ace, so rank minus 8 gives 1 to 4 points; lower
            // ranks are held at 0.
            points += std::max(rankOf(card) - 8, 0);
            ++lengths[suitOf(card)];
        }
    // Sorting drops which suit is long, as "any" does in a pattern: 5-3-3-2 and 2-3-5-3 both
    // become 2, 3, 3, 5.
    std::sort(lengths.begin(), lengths.end());
    const bool balanced = lengths == std::array<int, 4>{3, 3, 3, 4} ||
                          lengths == std::array<int, 4>{2, 3, 4, 4} ||
                          lengths == std::array<int, 4>{2, 3, 3, 5};
    return points >= 15 && points <= 17 && balanced && std::popcount(hands[2] & suitMask(2)) >= 5;
}

TEST(DealSatisfying, EveryDealtDealSatisfiesItsCondition) {
    const DealCondition condition = compiled(
        "hcp(north) >= 15 && hcp(north) <= 17 && shape(north, any 4333 + any 4432 + any 5332) "
        "&& hearts(south) >= 5");
    Dealer dealer(11);
    std::string error;
    for (int i = 0; i < 200; ++i) {
        // The limit of 100000 tries applies to each call. The ASSERT ends the test before an empty
        // result could be dereferenced.
        const std::optional<Hands> hands = dealSatisfying(dealer, condition, 100000, error);
        ASSERT_TRUE(hands) << error;
        EXPECT_TRUE(strongBalancedWithHeartsOpposite(*hands));
    }
    // And the condition rejects deals: most unconstrained deals fail it.
    Dealer free(12);
    int held = 0;
    for (int i = 0; i < 1000; ++i) {
        const Hands hands = free.deal();
        // Both answers are compared here, so a deal wrongly refused shows too; the loop above sees
        // only accepted deals.
        EXPECT_EQ(condition.holds(hands), strongBalancedWithHeartsOpposite(hands));
        held += condition.holds(hands);
    }
    EXPECT_LT(held, 100);
}

TEST(DealSatisfying, StopsAfterTheTriesWithAMessage) {
    Dealer dealer(3);
    std::string error;
    // No hand can pass: the best 13 cards are four aces, four kings, four queens and a jack, 16 +
    // 12 + 8 + 1 = 37 points.
    EXPECT_FALSE(dealSatisfying(dealer, compiled("hcp(north) > 37"), 5000, error));
    EXPECT_EQ(error, "no deal satisfied the condition in 5000 tries");
}

}  // namespace
