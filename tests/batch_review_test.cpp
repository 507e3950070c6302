// tenace-batch --review end to end: PBN's play section in its column order, with a claim and
// with a revoke, and a LIN file of several deals; every value against the solver's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "records/play_section.h"
#include "records/reader.h"
#include "batch_records.h"
#include "batch_support.h"
#include "play_support.h"
#include "review_support.h"

namespace {

using batch_support::runBatch;
using batch_support::TempFile;
using nlohmann::json;
using namespace play_support;
using namespace review_support;

std::vector<json> jsonLines(const std::string& output) {
    std::vector<json> objects;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) objects.push_back(json::parse(line));
    return objects;
}

// The review's cards must be `cards` by their seats, each with the solver's value.
void expectReviewOf(const json& review, const Deal& deal, const std::vector<Card>& cards) {
    ASSERT_EQ(review["cards"].size(), cards.size());
    EXPECT_EQ(review["declarer"], std::string(1, seatChar(deal.declarer)));
    EXPECT_EQ(review["start"], freshDeclarerTricks(deal, cards, 0));
    for (size_t i = 0; i < cards.size(); ++i) {
        const json& card = review["cards"][i];
        EXPECT_EQ(card["card"], cardName(cards[i])) << "card " << i;
        EXPECT_EQ(card["seat"], std::string(1, seatChar(deal.holder[cards[i]])));
        EXPECT_EQ(card["declarer_tricks"], freshDeclarerTricks(deal, cards, i + 1)) << "card " << i;
    }
}

// East declares no trumps on line 6 of leads.txt; South leads.
Deal reviewedDeal() { return dealFromWords(words(dataLines("leads.txt").at(6))); }

std::string pbnGame(const Deal& deal, const std::string& playSectionText, int32_t result) {
    return "[Board \"3\"]\n[Deal \"" + dealString(deal) + "\"]\n[Contract \"3NTX\"]\n" +
           "[Declarer \"E\"]\n[Result \"" + std::to_string(result) + "\"]\n" + playSectionText +
           "\n";
}

// 30 cards, so that tricks are led by several seats, written in the leader's column order with
// a note, a suffix and a comment in it, ending in a claim through [Result].
TEST(BatchReview, PbnPlaySectionInColumnOrderWithAClaim) {
    const Deal deal = reviewedDeal();
    const std::vector<Card> cards = seededPlay(deal, 30, 3);
    std::set<Seat> leaders;
    for (size_t i = 0; i < cards.size(); i += 4) leaders.insert(deal.holder[cards[i]]);
    ASSERT_GE(leaders.size(), 3u);
    std::string section = playSection(deal, cards);
    section.insert(section.find('\n', section.find('\n') + 1), " =1= {the lead}");
    section.insert(section.find(' ', section.find('\n')), "!");
    const int32_t claim = freshDeclarerTricks(deal, cards, cards.size());
    const TempFile file(pbnGame(deal, section, claim), ".pbn");

    const auto run = runBatch({"--review", "--quiet", "-f", "json", file.path()});
    EXPECT_EQ(run.status, 0) << run.errors;
    const auto records = jsonLines(run.output);
    ASSERT_EQ(records.size(), 1u);
    const json& review = records[0]["review"];
    EXPECT_EQ(review["strain"], "NT");
    expectReviewOf(review, deal, cards);
    EXPECT_EQ(review.value("claim", json()), (json{{"tricks", claim}, {"declarer_tricks", claim}}));
    EXPECT_FALSE(review.contains("error"));

    // The same review as text, a line a trick, and as csv, a row a card.
    const auto text = runBatch({"--review", "--quiet", file.path()});
    EXPECT_NE(text.output.find("Claim: " + std::to_string(claim) + " tricks, " +
                               std::to_string(claim) + " with best play\n"),
              std::string::npos);
    EXPECT_NE(text.output.find("\n 8  "), std::string::npos);
    EXPECT_EQ(text.output.find("\n 9  "), std::string::npos);
    const auto csv = runBatch({"--review", "--quiet", "-f", "csv", file.path()});
    EXPECT_EQ(std::count(csv.output.begin(), csv.output.end(), '\n'), 31);
    EXPECT_EQ(runBatch({"--review", "--quiet", "-f", "pbn", file.path()}).status, 2);
}

// A card that does not follow suit: the message names the trick and the card, the record is
// written with the cards before it reviewed, and the run fails.
TEST(BatchReview, ARevokeStopsTheReviewAndFailsTheRun) {
    const Deal deal = reviewedDeal();
    std::vector<Card> cards = seededPlay(deal, 12, 4);
    // The first card after a lead whose seat could follow suit, swapped for one of another suit.
    size_t at = 0;
    Card revoke = -1;
    for (size_t i = 1; i < cards.size() && revoke < 0; ++i) {
        if (i % 4 == 0 || suitOf(cards[i]) != suitOf(cards[i / 4 * 4])) continue;
        for (Card card = 0; card < kNumCards && revoke < 0; ++card)
            if (deal.holder[card] == deal.holder[cards[i]] && suitOf(card) != suitOf(cards[i]) &&
                std::find(cards.begin(), cards.begin() + i, card) == cards.begin() + i) {
                at = i;
                revoke = card;
            }
    }
    ASSERT_GE(revoke, 0);
    cards.resize(at + 1);
    cards[at] = revoke;
    const TempFile file(pbnGame(deal, playSection(deal, cards), 9), ".pbn");

    const auto run = runBatch({"--review", "--quiet", "-f", "json", file.path()});
    EXPECT_EQ(run.status, 1);
    const std::string place = "trick " + std::to_string(at / 4 + 1) + ", card " + cardName(revoke);
    EXPECT_NE(run.errors.find(place + ": "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("must follow suit"), std::string::npos) << run.errors;
    const auto records = jsonLines(run.output);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].contains("tricks"));
    const json& review = records[0]["review"];
    EXPECT_EQ(review["cards"].size(), at);
    EXPECT_FALSE(review.contains("claim"));
    EXPECT_EQ(review.value("error", std::string()).rfind(place, 0), 0u);
    // The message points at the trick's own line: the play's tricks start on line 7.
    EXPECT_NE(run.errors.find(":" + std::to_string(7 + at / 4) + ": " + place), std::string::npos)
        << run.errors;

    // Noted as a revoke (^R), the same card ends the play before it, with the same status.
    std::string noted = playSection(deal, cards);
    noted.insert(noted.find(cardName(revoke)) + 2, "^R");
    const TempFile marked(pbnGame(deal, noted, 9), ".pbn");
    const auto revoked = runBatch({"--review", "--quiet", marked.path()});
    EXPECT_EQ(revoked.status, 1);
    EXPECT_NE(revoked.errors.find(":" + std::to_string(7 + at / 4) + ": " + place + ": " +
                                  fullSeatName(deal.holder[revoke]) + " revokes (marked ^R)"),
              std::string::npos)
        << revoked.errors;
    EXPECT_NE(revoked.output.find("Play not followed further: " + place), std::string::npos)
        << revoked.output;
}

// The LIN hand of a seat: each suit's letter, then its ranks.
std::string linHand(const Deal& deal, Seat seat) {
    std::string hand;
    for (Suit suit = 3; suit >= 0; --suit) {
        hand += strainChar(suit);
        for (Rank rank = 12; rank >= 0; --rank)
            if (deal.holder[makeCard(rank, suit)] == seat) hand += rankChar(rank);
    }
    return hand;
}

std::string linCards(const std::vector<Card>& cards) {
    std::string text;
    for (const Card card : cards) text += "pc|" + cardName(card) + "|";
    return text;
}

// Three deals in two lines: a three-hand md| with a claim, a match's board on the same line,
// then a plain deal with no auction on a line of its own. By name and by content alike.
TEST(BatchReview, LinDealsWithAClaimAndAThreeHandDeal) {
    const Deal first = reviewedDeal();  // East declares no trumps
    const std::vector<Card> firstCards = seededPlay(first, 20, 5);
    // A claim one trick off the value, within what the position can give.
    const int32_t value = freshDeclarerTricks(first, firstCards, 20);
    PlayView view;
    replayPlay(first, recordOf(firstCards, 20), view);
    const int32_t claim = value > view.tricksWon[sideOf(first.declarer)] ? value - 1 : value + 1;
    const Deal second = dealFromWords(words(dataLines("leads.txt").at(9)));  // North, hearts
    ASSERT_EQ(second.declarer, 0);
    ASSERT_EQ(second.trumps, 2);
    const std::vector<Card> secondCards = seededPlay(second, 8, 6);
    const auto table = words(dataLines("tables.txt").at(0));
    const Deal third = dealFromHands(table[0], table[1], table[2], table[3]);

    const std::string lin =
        "pn|Ann,Bob,Cy,Di|st||md|4" + linHand(first, 2) + "," + linHand(first, 3) + "," +
        linHand(first, 0) + ",|rh||ah|Board 7|sv|e|mb|1N|mb|p|mb|3N!|an|to play|mb|p|mb|p|mb|p|" +
        linCards(firstCards) + "mc|" + std::to_string(claim) + "|pg||qx|o2|md|3" +
        linHand(second, 2) + "," + linHand(second, 3) + "," + linHand(second, 0) + "," +
        linHand(second, 1) + "|sv|b|mb|1H|mb|2C|mb|4H|mb|d|mb|p|mb|p|mb|p|" +
        linCards(secondCards) + "pg||\nmd|1" + linHand(third, 2) + "," + linHand(third, 3) + "," +
        linHand(third, 0) + "," + linHand(third, 1) + "|ah|Board 11|sv|n|pg||\n";
    const TempFile named(lin, ".lin");
    const TempFile unnamed(lin, ".txt");
    const auto run = runBatch({"--review", "--quiet", "-f", "json", named.path()});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(runBatch({"--review", "--quiet", "-f", "json", unnamed.path()}).output, run.output);

    const auto records = jsonLines(run.output);
    ASSERT_EQ(records.size(), 3u);
    struct Expected {
        int32_t board;
        const char* dealer;
        const char* vulnerable;
        const Deal& deal;
    };
    const Expected expected[] = {{7, "E", "EW", first}, {2, "N", "All", second},
                                 {11, "S", "NS", third}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i]["board"], expected[i].board);
        EXPECT_EQ(records[i]["dealer"], expected[i].dealer);
        EXPECT_EQ(records[i]["vulnerable"], expected[i].vulnerable);
        EXPECT_EQ(records[i]["deal"], dealString(expected[i].deal));
    }
    expectReviewOf(records[0]["review"], first, firstCards);
    EXPECT_EQ(records[0]["review"]["strain"], "NT");
    EXPECT_EQ(records[0]["review"].value("claim", json()),
              (json{{"tricks", claim}, {"declarer_tricks", value}}));
    expectReviewOf(records[1]["review"], second, secondCards);
    EXPECT_EQ(records[1]["review"]["strain"], "H");
    EXPECT_FALSE(records[1]["review"].contains("claim"));
    // The plain deal: its table is the testdata's, and its review has no contract and no cards.
    EXPECT_EQ(records[2]["tricks"]["S"]["NT"], std::stoi(table[4 + 2 * 5 + 4]));
    EXPECT_EQ(records[2]["tricks"]["W"]["C"], std::stoi(table[4 + 3 * 5 + 0]));
    EXPECT_EQ(records[2]["review"],
              (json{{"declarer", nullptr}, {"strain", nullptr}, {"start", nullptr},
                    {"cards", json::array()}}));
}

std::vector<BatchRecord> readText(const std::string& text) {
    return batch_records::readAll(text, "input");
}

// The contract and play tags as read, without solving: each form of [Contract], and the
// plays that cannot be read, each refused with the trick and what is wrong.
TEST(BatchReview, PbnContractsAndUnreadablePlays) {
    const std::string deal =
        "[Deal \"N:KQ76.642.T86.764 T.J95.A952.AKJT5 AJ94.AKQ873.J3.3 8532.T.KQ74.Q982\"]\n";
    struct Case {
        const char* tags;
        bool hasContract;
        Strain trumps;
        size_t cards;
        const char* error;
        int32_t claim = -1;  // none
        int64_t errorLine = 0;
    };
    const Case cases[] = {
        {"[Contract \"4HX\"]\n[Declarer \"S\"]\n", true, 2, 0, ""},
        {"[Contract \"3nt\"]\n[Declarer \"^N\"]\n", true, 4, 0, ""},
        {"[Contract \"Pass\"]\n", false, 0, 0, ""},
        {"[Contract \"?\"]\n[Play \"W\"]\nS2 S3 S4 S5\n", false, 0, 0, ""},
        {"[Contract \"4Z\"]\n", false, 0, 0, "[Contract \"4Z\"] is no contract such as 4HX, 3NT or Pass", -1, 2},
        {"[Contract \"4S\"]\n", false, 0, 0, "the game has a [Contract] but no [Declarer]", -1, 2},
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Play \"N\"]\nS2 -\n", true, 3, 0,
         "[Play \"N\"] does not name the opening leader, W", -1, 4},
        // W leads S2, N follows with ST, E is not played, and S's card after it cannot be.
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Play \"W\"]\nS2 ST - S9\n*\n", true, 3, 2,
         "trick 1, card S9 follows a card not played (\"-\")", -1, 5},
        // South, who won trick 1, leads HA from the fourth column; North's card is none.
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Play \"W\"]\nS2 S6 ST SA\nH9 SX H2 HA\n", true, 3, 6,
         "trick 2, \"SX\" is no card", -1, 6},
        // The play goes on beyond what is recorded ("+"): [Result] gives the tricks.
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Result \"10\"]\n[Play \"W\"]\nS2 S6 ST SA\n+\n", true,
         3, 4, "", 10},
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Result \"11\"]\n[Play \"W\"]\nS2 S6 ST SA\n"
         "-- -- -- HA\n*\n", true, 3, 5, "", 11},
        // The play goes on after the [Note] tags that explain its notes, up to the next tag.
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Result \"11\"]\n[Play \"W\"]\nS2 =1= S6 ST SA\n"
         "[Note \"1:the lead\"]\n[Note \"2:a late one\"]\n- - - HA =2=\n[Auction \"N\"]\nS3\n", true,
         3, 5, "", 11},
        // West, who holds a heart, discards DK on South's HA: noted as a revoke, on the card or
        // after it, the play is followed up to it.
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Result \"10\"]\n[Play \"W\"]\nS2 S6 ST SA\n"
         "DK^R H2 H5 HA\n*\n", true, 3, 5,
         "trick 2, card DK: West revokes (marked ^R); the play is followed up to it", -1, 7},
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Play \"W\"]\nS2 S6 ST SA\n"
         "DK ^R H2 H5 HA\n", true, 3, 5,
         "trick 2, card DK: West revokes (marked ^R); the play is followed up to it", -1, 6},
        // The ace wins trick 1, so South leads trick 2 from its column, the fourth.
        {"[Contract \"4S\"]\n[Declarer \"S\"]\n[Result \"11\"]\n[Play \"W\"]\nS2 S6 ST SA\n"
         "- - - HA\n*\n", true, 3, 5, "", 11},
    };
    for (const Case& given : cases) {
        const auto records = readText(deal + given.tags);
        ASSERT_EQ(records.size(), 1u) << given.tags;
        const RecordedPlay play = readPbnPlay(records[0].game);
        EXPECT_EQ(play.hasContract, given.hasContract) << given.tags;
        if (given.hasContract) {
            EXPECT_EQ(play.trumps, given.trumps) << given.tags;
        }
        EXPECT_EQ(play.cards.size(), given.cards) << given.tags;
        EXPECT_EQ(play.error, given.error) << given.tags;
        EXPECT_EQ(play.claim.value_or(-1), given.claim) << given.tags;
        EXPECT_EQ(play.errorLine, given.errorLine) << given.tags;
    }
}

// LIN's auctions as read: the last bid is the contract, declared by the first of its side to
// name the strain, whatever the doubles; a passed-out deal has none.
TEST(BatchReview, LinAuctionsGiveTheContract) {
    const auto table = words(dataLines("tables.txt").at(0));
    const Deal deal = dealFromHands(table[0], table[1], table[2], table[3]);
    const std::string hands = "md|3" + linHand(deal, 2) + "," + linHand(deal, 3) + "," +
                              linHand(deal, 0) + "|";  // North deals
    struct Case {
        const char* tags;
        bool hasContract;
        Seat declarer;
        Strain trumps;
        const char* error;
    };
    const Case cases[] = {
        {"mb|1H|mb|p|mb|2H|mb|p|mb|4H|mb|d|mb|p|mb|p|mb|p|", true, 0, 2, ""},
        {"mb|p|mb|1S|mb|p|mb|2C|mb|p|mb|2S|mb|p|mb|4S|mb|p|mb|p|mb|p|", true, 1, 3, ""},
        {"mb|1C|mb|p|mb|1H|mb|p|mb|2C|mb|p|mb|3NT|mb|p|mb|p|mb|p|", true, 2, 4, ""},
        {"mb|1N!|an|15-17|mb|X|mb|XX|mb|P|mb|P|mb|P|", true, 0, 4, ""},
        {"mb|p|mb|p|mb|p|mb|p|", false, 0, 0, ""},
        {"mb|8C|", false, 0, 0, "mb|8C| is no call"},
        {"pc|DA|", false, 0, 0, "the deal is played but its auction (mb|) names no contract"},
        {"mb|1H|mb|p|mb|p|mb|p|pc|S2|mc|x|", true, 0, 2, "mc|x| is no number of tricks"},
    };
    for (const Case& given : cases) {
        const auto records = readText(hands + given.tags + "\n");
        ASSERT_EQ(records.size(), 1u) << given.tags;
        const RecordedPlay& play = records[0].play;
        EXPECT_EQ(records[0].error, "") << given.tags;
        EXPECT_EQ(play.hasContract, given.hasContract) << given.tags;
        if (given.hasContract) {
            EXPECT_EQ(play.declarer, given.declarer) << given.tags;
            EXPECT_EQ(play.trumps, given.trumps) << given.tags;
        }
        EXPECT_EQ(play.error, given.error) << given.tags;
    }
}

}  // namespace
