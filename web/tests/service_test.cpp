// The web API in process: known values, the narrowing steps, refusals, the busy answer and the
// cache of games.
#include <chrono>
#include <functional>

#include "play_support.h"
#include "web/service.h"
#include "web_support.h"

namespace {

using namespace web_support;

json solved(WebService& service, const json& request) {
    const Reply reply = service.solvePosition(request.dump());
    EXPECT_EQ(reply.status, 200) << reply.body;
    return json::parse(reply.body);
}

TEST(WebSolve, OpeningLeadsOfLeadsFileHaveTheKnownValues) {
    WebService service;
    for (const int index : {1, 9}) {
        const std::string line = dataLines("leads.txt").at(index);
        SCOPED_TRACE(line);
        const json reply = solved(service, positionRequest(words(line)));
        expectLeadValues(line, reply);
        EXPECT_EQ(reply["played"], json::array());
        EXPECT_EQ(reply["tricksLeft"], 13);
    }
}

TEST(WebSolve, PositionsOfPositionsFileHaveTheKnownValues) {
    WebService service;
    for (const int index : {25, 42}) {
        const std::string line = dataLines("positions.txt").at(index);
        SCOPED_TRACE(line);
        const json request = positionRequest(words(line));
        const json reply = solved(service, request);
        expectPositionValues(line, reply);
        EXPECT_EQ(reply["played"], request["played"]);
        const size_t inTrick = request["played"].size() % 4;
        EXPECT_EQ(reply["trick"].size(), inTrick);
    }
}

// Plays a deal through, always a best card: each solve's overall must be what the card's value
// in the solve before promised, and the opening leader's side ends with the first overall.
TEST(WebSolve, PlaysADealThroughConsistently) {
    WebService service;
    const auto w = words(dataLines("leads.txt").at(1));
    json request = positionRequest(w);
    json reply = solved(service, request);
    const int firstOverall = reply["overall"];
    const std::string leaderSide = reply["seatToPlay"] == "N" || reply["seatToPlay"] == "S" ? "NS" : "EW";
    const auto sideOf = [](const json& seat) { return seat == "N" || seat == "S" ? 0 : 1; };
    for (int played = 0; played < 52; ++played) {
        SCOPED_TRACE("after " + std::to_string(played) + " cards");
        ASSERT_FALSE(reply["seatToPlay"].is_null());
        const std::string card = reply["best"].at(0);
        int value = -1;
        for (const json& entry : reply["cards"])
            if (entry["card"] == card) value = entry["tricks"];
        ASSERT_EQ(value, reply["overall"]);
        const json before = reply;
        request["played"].push_back(card);
        reply = solved(service, request);
        if (played == 51) break;
        const int left = before["tricksLeft"];
        const bool trickDone = reply["trick"].empty();
        const int expected = !trickDone ? left - value
                             : sideOf(reply["seatToPlay"]) == sideOf(before["seatToPlay"]) ? value - 1
                                                                                          : left - 1 - value;
        EXPECT_EQ(reply["overall"], expected);
    }
    EXPECT_TRUE(reply["seatToPlay"].is_null());
    EXPECT_TRUE(reply["overall"].is_null());
    EXPECT_EQ(reply["cards"], json::array());
    EXPECT_EQ(reply["tricksLeft"], 0);
    EXPECT_EQ(reply["tricksWon"][leaderSide], firstOverall);
    EXPECT_EQ(int(reply["tricksWon"]["NS"]) + int(reply["tricksWon"]["EW"]), 13);
}

TEST(WebSolve, StepsNarrowToTheResult) {
    WebService service;
    const std::string line = dataLines("positions.txt").at(25);
    const json request = positionRequest(words(line));
    const WebService::Prepared prepared = service.preparePosition(request.dump());
    ASSERT_TRUE(prepared.solve);
    std::vector<json> steps;
    const std::optional<Reply> result = prepared.solve->run([&](const std::string& step) {
        steps.push_back(json::parse(step));
        return true;
    });
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    ASSERT_FALSE(steps.empty());
    const json reply = json::parse(result->body);
    expectPositionValues(line, reply);
    EXPECT_EQ(steps.front()["overall"]["high"], reply["tricksLeft"]);
    for (size_t i = 1; i < steps.size(); ++i) {
        const json &earlier = steps[i - 1], &later = steps[i];
        EXPECT_GE(later["overall"]["low"], earlier["overall"]["low"]);
        EXPECT_LE(later["overall"]["high"], earlier["overall"]["high"]);
        ASSERT_EQ(later["cards"].size(), reply["cards"].size());
        for (size_t k = 0; k < later["cards"].size(); ++k) {
            EXPECT_EQ(later["cards"][k]["card"], reply["cards"][k]["card"]);
            EXPECT_GE(later["cards"][k]["low"], earlier["cards"][k]["low"]);
            EXPECT_LE(later["cards"][k]["high"], earlier["cards"][k]["high"]);
        }
    }
    // Every step describes the position it narrows.
    for (const json& step : steps)
        for (const char* field : {"deal", "trumps", "declarer", "played", "trick", "tricksWon",
                                  "tricksLeft", "seatToPlay"})
            EXPECT_EQ(step[field], reply[field]) << field;
    // The last step is settled on the result's values.
    const json& last = steps.back();
    EXPECT_EQ(last["overall"]["low"], reply["overall"]);
    EXPECT_EQ(last["overall"]["high"], reply["overall"]);
    for (size_t k = 0; k < last["cards"].size(); ++k) {
        EXPECT_EQ(last["cards"][k]["low"], reply["cards"][k]["tricks"]);
        EXPECT_EQ(last["cards"][k]["high"], reply["cards"][k]["tricks"]);
    }
}

TEST(WebSolve, AStepSinkThatRefusesStopsTheSolve) {
    WebService service({.solves = 1});
    const json request = positionRequest(words(dataLines("leads.txt").at(0)));
    int calls = 0;
    {
        const WebService::Prepared prepared = service.preparePosition(request.dump());
        ASSERT_TRUE(prepared.solve);
        EXPECT_FALSE(prepared.solve->run([&](const std::string&) { return ++calls < 2; }));
        EXPECT_EQ(service.slots().freeCount(), 0);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(service.slots().freeCount(), 1);
}

TEST(WebTable, KnownTableAndParLine) {
    WebService service;
    const Reply reply = service.solveTable(kTableRequest);
    ASSERT_EQ(reply.status, 200) << reply.body;
    expectKnownTable(json::parse(reply.body));
}

// The page's deals are read as the library, the batch tool and the Python module read them: a
// hand left out (as "-" or by a deal string of three), tens as "10", PBN's [Deal "..."] tag.
TEST(WebDeals, ReadAsEveryFrontEndReadsThem) {
    WebService service;
    const std::string full = "N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ532";
    const auto tableOf = [&](const json& deal) {
        json request = deal;
        request["board"] = 1;
        const Reply reply = service.solveTable(request.dump());
        EXPECT_EQ(reply.status, 200) << reply.body;
        return json::parse(reply.body);
    };
    const json expected = tableOf({{"deal", full}});
    const json forms[] = {
        {{"deal", "N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97"}},
        {{"deal", "N:95.K932.KJ52.K104 AJ1062.A8.AQ3.A86 K8743.Q1065.104.97 -"}},
        {{"deal", "[Deal \"" + full + "\"]"}},
        {{"hands", {{"north", "95.K932.KJ52.K104"}, {"east", "-"}, {"south", "K8743.QT65.T4.97"},
                    {"west", "Q.J74.9876.QJ532"}}}},
    };
    for (const json& form : forms) EXPECT_EQ(tableOf(form), expected) << form.dump();
}

// Two cards a hand, worked out by hand: North the top spades, East the next two, South two
// hearts, West two diamonds.
const std::string kEnding = "N:AK... QJ... .32.. ..32.";

TEST(WebEndings, TheTableGivesEachLeadersTricksAndPlayEndsWithTheEnding) {
    WebService service;
    const Reply table = service.solveTable(json{{"deal", kEnding}}.dump());
    ASSERT_EQ(table.status, 200) << table.body;
    const json reply = json::parse(table.body);
    EXPECT_EQ(reply.at("dealTricks"), 2);
    EXPECT_EQ(reply.at("tricks").at("N"), json({2, 0, 2, 2, 2}));
    // West on lead takes both tricks with the diamonds, unless spades or hearts are trumps.
    EXPECT_EQ(reply.at("leaders").at("W"), json({2, 2, 0, 0, 2}));
    EXPECT_EQ(reply.at("leaders").at("S"), json({2, 0, 2, 2, 2}));
    EXPECT_TRUE(reply.at("par").is_null());
    EXPECT_TRUE(reply.at("rows").is_null());

    // East declares, so South leads: South's hearts take both tricks at no trumps.
    const json start = solved(service, {{"deal", kEnding}, {"trumps", "N"}, {"declarer", "E"}});
    EXPECT_EQ(start.at("seatToPlay"), "S");
    EXPECT_EQ(start.at("tricksLeft"), 2);
    EXPECT_EQ(start.at("overall"), 2);
    const json played = {"H2", "D2", "SK", "SJ", "H3", "D3", "SA", "SQ"};
    const json over =
        solved(service, {{"deal", kEnding}, {"trumps", "N"}, {"declarer", "E"}, {"played", played}});
    EXPECT_TRUE(over.at("seatToPlay").is_null());
    EXPECT_EQ(over.at("tricksLeft"), 0);
    EXPECT_EQ(over.at("tricksWon"), json({{"NS", 2}, {"EW", 0}}));

    const Reply claim = service.solveReview(
        json{{"deal", kEnding}, {"trumps", "N"}, {"declarer", "E"}, {"claim", 3}}.dump());
    EXPECT_EQ(claim.status, 400);
    EXPECT_EQ(json::parse(claim.body).at("error"),
              "\"claim\" must be the declarer's tricks in the whole deal, from 0 to 2 after these cards");
}

TEST(WebRefusals, EveryBadRequestGetsItsMessage) {
    WebService service;
    for (const BadRequest& bad : badPositionRequests()) {
        SCOPED_TRACE(bad.what);
        const Reply reply = service.solvePosition(bad.body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(json::parse(reply.body), json({{"error", bad.error}}));
        EXPECT_EQ(service.preparePosition(bad.body).refusal.status, 400);
    }
    for (const BadRequest& bad : badTableRequests()) {
        SCOPED_TRACE(bad.what);
        const Reply reply = service.solveTable(bad.body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(json::parse(reply.body), json({{"error", bad.error}}));
    }
    EXPECT_EQ(service.slots().freeCount(), ServiceLimits{}.solves);
}

TEST(WebLimits, SolvesBeyondTheSlotsAreBusy) {
    WebService service({.solves = 2});
    const std::string request = positionRequest(words(dataLines("positions.txt").at(42))).dump();
    auto first = service.slots().tryTake();
    auto second = service.slots().tryTake();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(service.slots().tryTake());
    for (const Reply& reply : {service.solvePosition(request), service.solveTable(kTableRequest)}) {
        EXPECT_EQ(reply.status, 503);
        EXPECT_TRUE(json::parse(reply.body).contains("error"));
    }
    // A bad request is still told what is wrong with it.
    EXPECT_EQ(service.solvePosition("[]").status, 400);
    second.reset();
    EXPECT_EQ(service.solvePosition(request).status, 200);
    EXPECT_EQ(service.slots().freeCount(), 1);
}

// Solves that would run for many minutes (the last deal of hard.txt) stop at the time limit with
// a 503 that says so, and free their slot for the next request.
TEST(WebLimits, SolvesPastTheTimeLimitAreStopped) {
#ifdef TENACE_SANITIZE
    constexpr auto kWithin = std::chrono::seconds(6);
#else
    constexpr auto kWithin = std::chrono::seconds(3);
#endif
    WebService service({.solves = 1, .solveTime = std::chrono::seconds(1)});
    const auto w = words(dataLines("hard.txt").back());
    const json hands = {{"north", w[0]}, {"east", w[1]}, {"south", w[2]}, {"west", w[3]}};
    const std::string position = json{{"hands", hands}, {"trumps", "N"}, {"declarer", "S"}}.dump();
    const std::string table = json{{"hands", hands}}.dump();
    // The next request, a position one trick from the end, is answered well within the limit
    // however busy the machine.
    const std::string lastTrick = positionRequest(words(dataLines("positions.txt").at(34))).dump();
    for (const auto& [what, solve] : std::vector<std::pair<std::string, std::function<Reply()>>>{
             {"solve", [&] { return service.solvePosition(position); }},
             {"table", [&] { return service.solveTable(table); }}}) {
        SCOPED_TRACE(what);
        const auto start = std::chrono::steady_clock::now();
        const Reply reply = solve();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kWithin);
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(json::parse(reply.body),
                  json({{"error", "the " + what + " ran past the server's time limit of 1 s and was stopped"}}));
        EXPECT_EQ(service.slots().freeCount(), 1);
        EXPECT_EQ(service.solvePosition(lastTrick).status, 200);
    }
}

// The game of a line of positions.txt, and the cards that lead to its position.
struct KnownGame {
    tenace::Deal deal;
    tenace::Strain trumps;
    tenace::Seat declarer;
    std::vector<tenace::Card> played;
};

KnownGame knownGame() {
    const auto w = words(dataLines("positions.txt").at(42));
    const Deal deal = play_support::dealFromWords(w);
    KnownGame known{tenace::Deal::parse(dealString(deal)), static_cast<tenace::Strain>(deal.trumps),
                    static_cast<tenace::Seat>(deal.declarer), {}};
    for (size_t i = 7; w[i] != "|"; ++i) known.played.push_back(tenace::Card::parse(w[i]));
    return known;
}

// Solves the same position as every other game of these tests.
void fill(tenace::Game& game, const KnownGame& known) {
    for (const tenace::Card card : known.played) game.play(card);
    game.values();
}

// The cache's key of a request's deal.
std::string keyOf(const Deal& deal) {
    return TableCache::keyOf(tenace::Deal::parse(dealString(deal)), static_cast<tenace::Strain>(deal.trumps),
                             static_cast<tenace::Seat>(deal.declarer));
}

TEST(TableCache, KeepsGamesForReuseAndDropsTheLeastRecentlyUsed) {
    const KnownGame known = knownGame();
    tenace::Game sample(known.deal, known.trumps, known.declarer);
    const uint64_t empty = sample.tableBytesInUse();
    fill(sample, known);
    const uint64_t bytes = sample.tableBytesInUse();
    ASSERT_GT(bytes, empty);

    TableCache cache(bytes * 5 / 2);
    const auto acquire = [&](TableCache& from, const std::string& key) {
        return from.acquire(key, known.deal, known.trumps, known.declarer);
    };
    // The bytes the game's table held when lent; a new game is filled.
    const auto use = [&](const std::string& key) {
        TableCache::Lease lease = acquire(cache, key);
        const uint64_t held = lease.game().tableBytesInUse();
        if (held == empty) fill(lease.game(), known);
        return held;
    };
    EXPECT_EQ(use("A"), empty);
    EXPECT_EQ(use("B"), empty);
    EXPECT_EQ(use("A"), bytes);  // the same game again, as it was left
    EXPECT_EQ(cache.idleBytes(), 2 * bytes);
    EXPECT_EQ(use("C"), empty);  // three do not fit: B, used least recently, goes
    EXPECT_TRUE(cache.holds("A"));
    EXPECT_FALSE(cache.holds("B"));
    EXPECT_TRUE(cache.holds("C"));
    EXPECT_EQ(cache.idleBytes(), 2 * bytes);

    // While A is lent out, a second request for A gets a game of its own.
    {
        TableCache::Lease lent = acquire(cache, "A");
        EXPECT_FALSE(cache.holds("A"));
        EXPECT_EQ(lent.game().tableBytesInUse(), bytes);
        EXPECT_EQ(acquire(cache, "A").game().tableBytesInUse(), empty);
    }
    EXPECT_TRUE(cache.holds("A"));

    // A game whose table is larger than the whole budget is not kept.
    TableCache small(bytes / 2);
    EXPECT_EQ([&] {
        TableCache::Lease lease = acquire(small, "A");
        fill(lease.game(), known);
        return lease.game().tableBytesInUse();
    }(), bytes);
    EXPECT_FALSE(small.holds("A"));
    EXPECT_EQ(small.idleBytes(), 0u);
}

TEST(TableCache, SuccessivePositionsOfADealShareOneGame) {
    WebService service;
    const auto w = words(dataLines("positions.txt").at(42));
    json request = positionRequest(w);
    const Deal deal = play_support::dealFromWords(w);
    const std::string key = keyOf(deal);
    EXPECT_FALSE(service.cache().holds(key));
    const json reply = solved(service, request);
    EXPECT_TRUE(service.cache().holds(key));
    const uint64_t before = service.cache().idleBytes();
    request["played"].push_back(reply["best"][0]);
    solved(service, request);
    EXPECT_TRUE(service.cache().holds(key));
    EXPECT_GE(service.cache().idleBytes(), before);
    // Another declarer is another key.
    Deal other = deal;
    other.declarer = (deal.declarer + 1) & 3;
    request["declarer"] = std::string(1, seatChar(other.declarer));
    request["played"] = json::array();
    solved(service, request);
    EXPECT_TRUE(service.cache().holds(key));
    EXPECT_TRUE(service.cache().holds(keyOf(other)));
}

}  // namespace
