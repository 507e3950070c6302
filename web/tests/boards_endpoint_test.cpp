// POST /api/boards: hand-record files read by tenace-batch's reader for the page, and the body
// cap of its own that the endpoint has over a real server on 127.0.0.1.
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "web/boards.h"
#include "web/connection.h"
#include "web/server.h"
#include "web_support.h"

namespace {

using namespace web_support;

json boardsOf(const std::string& name) {
    std::ifstream in(std::string(TENACE_TEST_DATA) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    const Reply reply = readBoards(json{{"name", name}, {"text", text.str()}}.dump());
    EXPECT_EQ(reply.status, 200) << reply.body;
    return json::parse(reply.body)["boards"];
}

// The same board exported as PBN, with tags after its play section, and as LIN: both readers
// give its deal, doubled contract, play, claim, auction with the alerted call, and players.
TEST(WebBoards, ReadsBothExportsOfABoardAlike) {
    const json pbn = boardsOf("bbo-export.pbn");
    const json lin = boardsOf("bbo-hand.lin");
    ASSERT_EQ(pbn.size(), 2u);
    ASSERT_EQ(lin.size(), 1u);
    for (const json& board : {pbn[0], lin[0]}) {
        EXPECT_EQ(board["board"], 5);
        EXPECT_EQ(board["dealer"], "N");
        EXPECT_EQ(board["vulnerable"], "NS");
        EXPECT_EQ(board["deal"], "N:AT986.8.A8432.Q7 J75.763.95.AJ983 K3.AKJT5.KQT.KT6 Q42.Q942.J76.542");
        EXPECT_EQ(board["contract"], (json{{"level", 3}, {"strain", "H"}, {"doubled", 1}, {"declarer", "N"}}));
        EXPECT_EQ(board["play"], (json{"H6", "H5", "H2", "H8", "SA", "SJ", "SK", "S2"}));
        EXPECT_EQ(board["claim"], 9);
        EXPECT_EQ(board["auction"], (json{"1H", "Pass", "2H", "Pass", "Pass", "2S", "3H", "X!", "Pass", "Pass", "Pass"}));
        EXPECT_EQ(board["players"], (json{{"N", "norma"}, {"E", "easton"}, {"S", "southpaw"}, {"W", "westie"}}));
        EXPECT_FALSE(board.contains("playError"));
    }
    EXPECT_EQ(pbn[0]["event"], "Friday pairs");
    // "AP" ends the auction with the passes it stands for; an undoubled contract.
    EXPECT_EQ(pbn[1]["auction"],
              (json{"Pass", "Pass", "Pass", "1S", "Pass", "2C!", "Pass", "2S", "Pass", "4S", "Pass", "Pass", "Pass"}));
    EXPECT_EQ(pbn[1]["contract"], (json{{"level", 4}, {"strain", "S"}, {"doubled", 0}, {"declarer", "N"}}));
    EXPECT_EQ(pbn[1]["play"].size(), 4u);
}

TEST(WebBoards, SaysWhereABoardCannotBeReadAndRefusesWhatIsNoFile) {
    const std::string file = "[Board \"1\"]\n[Deal \"N:AKQ.JT9.876.5432 - - -\"]\n\n"
                             "[Board \"2\"]\n[Dealer \"N\"]\n[Deal \"N:AT986.8.A8432.Q7 J75.763.95.AJ983 "
                             "K3.AKJT5.KQT.KT6 Q42.Q942.J76.542\"]\n[Declarer \"N\"]\n[Contract \"4HXX\"]\n"
                             "[Play \"E\"]\nH6 H5 ZZ H8\n*\n";
    const Reply reply = readBoards(json{{"name", "club.pbn"}, {"text", file}}.dump());
    ASSERT_EQ(reply.status, 200) << reply.body;
    const json boards = json::parse(reply.body)["boards"];
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0]["line"], 2);
    EXPECT_FALSE(boards[0].contains("deal"));
    EXPECT_NE(boards[0].value("error", ""), "");
    EXPECT_EQ(boards[1]["contract"]["doubled"], 2);
    EXPECT_EQ(boards[1]["play"], (json{"H6", "H5"}));
    EXPECT_EQ(boards[1]["playError"], "trick 1, \"ZZ\" is no card");

    struct Case {
        std::string body;
        const char* error;
    };
    const Case refused[] = {
        {"[1, 2]", "the request is no JSON object"},
        {"{\"name\": \"a.pbn\"}", "the request has no \"text\", the file's text"},
        {"{\"text\": \"\", \"name\": 7}", "\"name\" is no file name"},
        {"{\"text\": \"\\n% nothing\\n\", \"name\": \"a.pbn\"}", "a.pbn holds no board: no PBN game, LIN deal or deal line"},
    };
    for (const Case& given : refused) {
        const Reply answer = readBoards(given.body);
        EXPECT_EQ(answer.status, 400) << given.body;
        EXPECT_EQ(json::parse(answer.body).value("error", ""), given.error) << given.body;
    }
}

// A file of a few MiB is read whole, where the other endpoints refuse a body over 64 KiB; a
// file over 4 MiB is refused too.
TEST(WebBoards, TakesFilesLargerThanTheOtherRequests) {
    WebService service;
    GuardedServer server(ConnectionLimits{.largeBodyPath = "/api/boards", .largeBodyBytes = kMaxBoardsBodyBytes});
    installRoutes(server, service);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string game = "[Board \"1\"]\n[Deal \"N:AT986.8.A8432.Q7 J75.763.95.AJ983 K3.AKJT5.KQT.KT6 -\"]\n\n";
    std::string file;
    while (file.size() < (size_t{1} << 20)) file += game;
    const auto post = [&](const char* path, const std::string& body) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(60, 0);
        const auto reply = client.Post(path, body, "application/json");
        return reply ? reply->status : -1;
    };
    const int large = post("/api/boards", json{{"name", "big.pbn"}, {"text", file}}.dump());
    const int elsewhere = post("/api/table", json{{"deal", file}}.dump());
    const int tooLarge = post("/api/boards", json{{"name", "huge.pbn"}, {"text", std::string(kMaxBoardsBodyBytes, 'x')}}.dump());
    server.stop();
    serving.join();
    EXPECT_EQ(large, 200);
    EXPECT_EQ(elsewhere, 413);
    EXPECT_TRUE(tooLarge == 413 || tooLarge == -1) << tooLarge;  // refused, perhaps before the whole body is sent
}

}  // namespace
