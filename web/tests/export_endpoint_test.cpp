// POST /api/export: the page's board written as PBN and LIN reads back through /api/boards as
// it was sent, and the PBN through tenace-batch's review to the page's own review.
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "records/reader.h"
#include "batch/record_review.h"
#include "web/boards.h"
#include "web/export_board.h"
#include "web/server.h"
#include "web_support.h"

namespace {

using namespace web_support;

json boardsOfText(const std::string& name, const std::string& text) {
    const Reply reply = readBoards(json{{"name", name}, {"text", text}}.dump());
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.status == 200 ? json::parse(reply.body)["boards"] : json::array();
}

json boardsOf(const std::string& name) {
    std::ifstream in(std::string(TENACE_TEST_DATA) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return boardsOfText(name, text.str());
}

// The export request the page sends for a board of /api/boards.
json exportRequest(const json& board, const char* format) {
    const json& contract = board["contract"];
    return {{"format", format},           {"deal", board["deal"]},
            {"board", board["board"]},     {"dealer", board["dealer"]},
            {"vulnerable", board["vulnerable"]}, {"trumps", contract["strain"]},
            {"declarer", contract["declarer"]},  {"level", contract["level"]},
            {"doubled", contract["doubled"]},    {"played", board["play"]},
            {"claim", board["claim"]},     {"auction", board["auction"]},
            {"players", board["players"]}, {"event", board["event"]}};
}

std::string exported(const json& request) {
    json sent = request;
    if (sent["claim"].is_null()) sent.erase("claim");
    const Reply reply = exportBoard(sent.dump());
    EXPECT_EQ(reply.status, 200) << reply.body;
    const json answer = json::parse(reply.body);
    EXPECT_EQ(answer["format"], request["format"]);
    return answer.value("text", "");
}

// What the review of tenace-batch --review gives for the one board of a PBN text.
json batchReview(const std::string& pbn) {
    std::istringstream in(pbn);
    RecordReader reader(in, "board.pbn");
    const std::optional<BatchRecord> record = reader.next();
    EXPECT_TRUE(record && record->error.empty()) << pbn;
    return record ? json::parse(recordReviewJson(reviewRecord(*record, uint64_t{64} << 20)).dump()) : json();
}

TEST(WebExport, BoardsReadBackAsSentAndThePbnToTheSameReview) {
    WebService service;
    size_t reviewed = 0;
    for (const char* file : {"bbo-export.pbn", "bbo-hand.lin"})
        for (const json& board : boardsOf(file)) {
            SCOPED_TRACE(std::string(file) + " board " + board["board"].dump());
            const std::string pbn = exported(exportRequest(board, "pbn"));
            for (const auto& [name, text] : {std::pair{"x.pbn", pbn}, {"x.lin", exported(exportRequest(board, "lin"))}}) {
                const json read = boardsOfText(name, text);
                ASSERT_EQ(read.size(), 1u) << text;
                json expected = board;
                expected["line"] = read[0]["line"];
                EXPECT_EQ(read[0], expected) << text;
            }
            json reviewRequest = {{"deal", board["deal"]}, {"trumps", board["contract"]["strain"]},
                                  {"declarer", board["contract"]["declarer"]}, {"played", board["play"]}};
            if (!board["claim"].is_null()) reviewRequest["claim"] = board["claim"];
            const Reply review = service.solveReview(reviewRequest.dump());
            ASSERT_EQ(review.status, 200) << review.body;
            EXPECT_EQ(batchReview(pbn), json::parse(review.body));
            ++reviewed;
        }
    EXPECT_EQ(reviewed, 3u);
}

TEST(WebExport, RefusesWhatCannotBeWritten) {
    const json board = boardsOf("bbo-export.pbn").at(0);
    const json request = exportRequest(board, "pbn");
    struct Case {
        const char* field;
        json value;
        const char* error;
    };
    const Case cases[] = {
        {"format", "txt", "\"format\" must be \"pbn\" or \"lin\""},
        {"level", 8, "\"level\" must be a whole number from 1 to 7"},
        {"doubled", 3, "\"doubled\" must be a whole number from 0 to 2"},
        {"board", 0, "\"board\" must be a whole number from 1 to 2147483647"},
        {"dealer", "X", "\"dealer\" must be N, E, S or W"},
        {"vulnerable", "NE", "\"vulnerable\" must be None, NS, EW or Both"},
        {"claim", 1, "\"claim\" must be the declarer's tricks in the whole deal, from 2 to 13 after these cards"},
        {"auction", {"1H", "2Q"}, "auction call 2, 2Q, is no call such as 1H, 3NT, Pass, X or XX (! after an alerted one)"},
        {"auction", {"1H!!"}, "auction call 1, 1H!!, is no call such as 1H, 3NT, Pass, X or XX (! after an alerted one)"},
        {"players", {{"Q", "x"}}, "\"players\": \"Q\" is no seat N, E, S or W"},
        {"players", {{"N", 7}}, "\"players\": \"N\" must be a string of at most 200 bytes"},
        {"event", std::string(201, 'e'), "\"event\" must be a string of at most 200 bytes"},
        {"played", {"H6", "SK"}, "played card 2, SK, cannot be played: South must follow suit"},
        {"comment", "x", "unknown field \"comment\""},
    };
    for (const Case& given : cases) {
        json bad = request;
        bad[given.field] = given.value;
        const Reply reply = exportBoard(bad.dump());
        EXPECT_EQ(reply.status, 400) << given.field;
        EXPECT_EQ(json::parse(reply.body).value("error", ""), given.error) << given.field;
    }
    // A play, a claim or a double needs a contract; without one the board is written bare.
    json bare = request;
    bare.erase("level");
    EXPECT_EQ(json::parse(exportBoard(bare.dump()).body)["error"], "\"doubled\" needs the contract's \"level\"");
    bare.erase("doubled");
    EXPECT_EQ(json::parse(exportBoard(bare.dump()).body)["error"],
              "a play is written under its contract: give its \"level\"");
    for (const char* field : {"played", "claim"}) bare.erase(field);
    const Reply written = exportBoard(bare.dump());
    ASSERT_EQ(written.status, 200) << written.body;
    const json read = boardsOfText("x.pbn", json::parse(written.body)["text"]);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["contract"], nullptr);
    EXPECT_EQ(read[0]["auction"], json::array());  // its auction named a contract
}

// Over a real server: the endpoint answers POST with the other endpoints' checks.
TEST(WebExport, AnswersOverTheServer) {
    WebService service;
    httplib::Server server;
    installRoutes(server, service);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    httplib::Client client("127.0.0.1", port);
    const json request = {{"format", "lin"}, {"deal", kSampleDeal}, {"trumps", "S"}, {"declarer", "W"}};
    const auto reply = client.Post("/api/export", request.dump(), "application/json");
    const auto wrongType = client.Post("/api/export", request.dump(), "text/plain");
    const auto got = client.Get("/api/export");
    server.stop();
    serving.join();
    ASSERT_TRUE(reply && wrongType && got);
    EXPECT_EQ(reply->status, 200) << reply->body;
    EXPECT_EQ(json::parse(reply->body)["text"].get<std::string>().substr(0, 3), "md|");
    EXPECT_EQ(wrongType->status, 415);
    EXPECT_EQ(got->status, 405);
}

}  // namespace
