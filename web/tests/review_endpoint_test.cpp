// POST /api/review: a played deal's review over a real server on 127.0.0.1, every value the
// solver's own, and the refusals and limits the other endpoints have.
#include <httplib.h>

#include <thread>

#include "play_support.h"
#include "review_support.h"
#include "web/server.h"
#include "web/service.h"
#include "web_support.h"

namespace {

using namespace web_support;
using namespace review_support;

// The request and the direct solver calls come from the same line of positions.txt, so each figure
// in the reply is compared with freshDeclarerTricks for the same deal and the same number of
// played cards, not with a stored number.
TEST(WebReview, ReviewsThePlayOverTheServer) {
    const auto w = words(dataLines("positions.txt").at(2));
    const Deal deal = play_support::dealFromWords(w);
    json request = positionRequest(w);
    std::vector<Card> cards;
    for (const json& card : request["played"]) cards.push_back(parseCardToken(card));
    // The claim is the value after all the played cards, so the reply must show the same number
    // twice: as the tricks claimed and as the tricks solved.
    const int32_t value = freshDeclarerTricks(deal, cards, cards.size());
    request["claim"] = value;

    WebService service;
    httplib::Server server;
    installRoutes(server, service);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const auto reply = client.Post("/api/review", request.dump(), "application/json");
    // The server is stopped and its thread joined before any check of the reply: an ASSERT that
    // returned earlier would destroy a joinable std::thread, which terminates the process.
    server.stop();
    serving.join();

    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
    const json review = json::parse(reply->body);
    EXPECT_EQ(review["declarer"], "N");
    EXPECT_EQ(review["strain"], "H");
    EXPECT_EQ(review["start"], freshDeclarerTricks(deal, cards, 0));
    ASSERT_EQ(review["cards"].size(), cards.size());
    // Entry i is the value once card i has been played, so it is compared after i + 1 cards; the
    // value after 0 cards is the reply's "start".
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(review["cards"][i]["card"], cardName(cards[i]));
        EXPECT_EQ(review["cards"][i]["declarer_tricks"], freshDeclarerTricks(deal, cards, i + 1));
    }
    EXPECT_EQ(review["claim"], (json{{"tricks", value}, {"declarer_tricks", value}}));
}

TEST(WebReview, RefusesWhatThePositionRefusesAndBadClaims) {
    WebService service;
    // Eight cards of which North/South won both tricks.
    const json request = positionRequest(words(dataLines("positions.txt").at(2)));
    struct Case {
        const char* field;
        json value;
        const char* error;
    };
    // The two tricks already won set the lower bound of 2. 14 is one past the upper bound, and "9"
    // is in range but a string. The "played" case replaces the whole list, so its fourth card is
    // the first that breaks a rule.
    const Case cases[] = {
        {"claim", 14, "\"claim\" must be the declarer's tricks in the whole deal, from 2 to 13 after these cards"},
        {"claim", "9", "\"claim\" must be the declarer's tricks in the whole deal, from 2 to 13 after these cards"},
        {"played", {"H6", "H5", "H2", "SA"}, "played card 4, SA, cannot be played: North must follow suit"},
        {"board", 1, "unknown field \"board\""},
    };
    for (const Case& given : cases) {
        json bad = request;
        bad[given.field] = given.value;
        const Reply reply = service.solveReview(bad.dump());
        EXPECT_EQ(reply.status, 400) << given.field;
        EXPECT_EQ(json::parse(reply.body).value("error", ""), given.error);
    }
    // With no solve slots at all, even the valid request is refused, so the busy answer needs no
    // second solve running at the same time.
    WebService busy(ServiceLimits{.solves = 0});
    EXPECT_EQ(busy.solveReview(request.dump()).status, 503);
}

}  // namespace
