// The web API through a real server on 127.0.0.1 and an ephemeral port.
#include <chrono>
#include <thread>

#include "web/server.h"
#include "web_support.h"

namespace {

using namespace web_support;

class WebServer : public ::testing::Test {
  protected:
    void SetUp() override {
        installRoutes(server_, service_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(server_.is_running());
    }
    void TearDown() override {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    httplib::Client client() {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(60, 0);
        return client;
    }

    httplib::Result post(const std::string& path, const std::string& body) {
        return client().Post(path.c_str(), body, "application/json");
    }

    // A fast request, to see that the server still answers.
    void expectAnswered() {
        const auto result = post("/api/solve", positionRequest(words(dataLines("positions.txt").at(42))).dump());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        expectPositionValues(dataLines("positions.txt").at(42), json::parse(result->body));
    }

    // The events of a stream: its name and data, in order.
    std::vector<std::pair<std::string, json>> events(const std::string& text) {
        std::vector<std::pair<std::string, json>> found;
        size_t at = 0;
        for (size_t end; (end = text.find("\n\n", at)) != std::string::npos; at = end + 2) {
            const std::string event = text.substr(at, end - at);
            const size_t data = event.find("\ndata: ");
            EXPECT_EQ(event.rfind("event: ", 0), 0u) << event;
            if (data == std::string::npos) continue;
            found.emplace_back(event.substr(7, data - 7), json::parse(event.substr(data + 7)));
        }
        EXPECT_EQ(at, text.size()) << "a partial event at the end";
        return found;
    }

    WebService service_{ServiceLimits{.solves = 2}};
    GuardedServer server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(WebServer, ServesThePageFromTheExecutable) {
    for (const auto& [path, type] : std::vector<std::pair<std::string, std::string>>{
             {"/", "text/html"}, {"/index.html", "text/html"}, {"/app.js", "text/javascript"},
             {"/style.css", "text/css"}}) {
        SCOPED_TRACE(path);
        const auto result = client().Get(path.c_str());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type").rfind(type, 0), 0u);
        EXPECT_FALSE(result->body.empty());
    }
    for (const char* path : {"/../CMakeLists.txt", "/page/index.html", "/web/page/app.js", "/api/solve"}) {
        SCOPED_TRACE(path);
        const auto result = client().Get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
        EXPECT_EQ(json::parse(result->body), json({{"error", "not found"}}));
    }
}

TEST_F(WebServer, AnswersKnownValuesAndTable) {
    const std::string lead = dataLines("leads.txt").at(1);
    const auto leads = post("/api/solve", positionRequest(words(lead)).dump());
    ASSERT_TRUE(leads);
    EXPECT_EQ(leads->status, 200);
    EXPECT_EQ(leads->get_header_value("Content-Type"), "application/json");
    expectLeadValues(lead, json::parse(leads->body));
    expectAnswered();
    const auto table = post("/api/table", kTableRequest);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    expectKnownTable(json::parse(table->body));
}

TEST_F(WebServer, StreamsNarrowingStepsThenTheResult) {
    const std::string line = dataLines("positions.txt").at(25);
    const std::string request = positionRequest(words(line)).dump();
    const auto result = post("/api/stream", request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/event-stream");
    const auto stream = events(result->body);
    ASSERT_GE(stream.size(), 2u);
    for (size_t i = 0; i + 1 < stream.size(); ++i) EXPECT_EQ(stream[i].first, "step");
    EXPECT_EQ(stream.back().first, "result");
    expectPositionValues(line, stream.back().second);
    const auto plain = post("/api/solve", request);
    ASSERT_TRUE(plain);
    EXPECT_EQ(json::parse(plain->body), stream.back().second);
    // A refused stream is a plain JSON error.
    const auto refused = post("/api/stream", "{}");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_TRUE(json::parse(refused->body).contains("error"));
}

TEST_F(WebServer, EveryBadRequestGetsItsErrorAndTheNextIsAnswered) {
    std::vector<std::pair<std::string, BadRequest>> cases;
    for (const BadRequest& bad : badPositionRequests()) {
        cases.push_back({"/api/solve", bad});
        cases.push_back({"/api/stream", bad});
    }
    for (const BadRequest& bad : badTableRequests()) cases.push_back({"/api/table", bad});
    for (const auto& [path, bad] : cases) {
        SCOPED_TRACE(path + ": " + bad.what);
        const auto result = post(path, bad.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(json::parse(result->body), json({{"error", bad.error}}));
        expectAnswered();
    }
}

TEST_F(WebServer, RefusesBodiesOver64KiB) {
    // A valid request padded with blanks past the limit; one byte less is accepted.
    const std::string request = positionRequest(words(dataLines("positions.txt").at(42))).dump();
    for (const size_t size : {kMaxBodyBytes + 1, kMaxBodyBytes}) {
        SCOPED_TRACE(size);
        const auto result = post("/api/solve", request + std::string(size - request.size(), ' '));
        ASSERT_TRUE(result);
        if (size > kMaxBodyBytes) {
            EXPECT_EQ(result->status, 413);
            EXPECT_EQ(json::parse(result->body), json({{"error", "the request body is over 64 KiB"}}));
        } else {
            EXPECT_EQ(result->status, 200);
        }
    }
    expectAnswered();
}

TEST_F(WebServer, BusyBeyondTheSolveSlots) {
    {
        const auto first = service_.slots().tryTake();
        const auto second = service_.slots().tryTake();
        ASSERT_TRUE(first && second);
        for (const char* path : {"/api/solve", "/api/stream", "/api/table"}) {
            SCOPED_TRACE(path);
            const auto result =
                post(path, path == std::string("/api/table") ? kTableRequest
                                                             : sampleWith("\"trumps\":\"S\",\"declarer\":\"W\""));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 503);
            EXPECT_TRUE(json::parse(result->body).contains("error"));
        }
    }
    expectAnswered();
}

// The stream of a long solve whose client goes away after the first event: the solve stops at
// its next narrowing step, and its slot is free again well before the whole solve could have
// ended (over 5 s in a release build, with steps less than a second apart).
TEST_F(WebServer, AStreamEndsWhenItsClientGoesAway) {
#ifdef TENACE_SANITIZE
    constexpr auto kWithin = std::chrono::seconds(12);
#else
    constexpr auto kWithin = std::chrono::seconds(3);
#endif
    const auto w = words(dataLines("hard.txt").at(3));
    const json request = {{"hands", {{"north", w[0]}, {"east", w[1]}, {"south", w[2]}, {"west", w[3]}}},
                          {"trumps", "S"},
                          {"declarer", "N"}};
    httplib::Request stream;
    stream.method = "POST";
    stream.path = "/api/stream";
    stream.body = request.dump();
    stream.set_header("Content-Type", "application/json");
    std::string received;
    stream.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
        received.append(data, length);
        return false;
    };
    const auto start = std::chrono::steady_clock::now();
    client().send(stream);
    EXPECT_EQ(received.rfind("event: step\n", 0), 0u);
    while (service_.slots().freeCount() < 2 && std::chrono::steady_clock::now() - start < kWithin)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(service_.slots().freeCount(), 2) << "the solve went on after its client left";
    expectAnswered();
}

struct CommandCase {
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // a part of standard error
};

// The program's options, run in process; none of these cases starts serving.
TEST(WebCommandLine, HelpVersionAndBadUsage) {
    const std::vector<CommandCase> cases = {
        {{"--help"}, 0, "Usage: tenace-web [--port N] [--host ADDR] [--memory SIZE] [--solve-timeout SECONDS]\n", ""},
        {{"--version"}, 0, "tenace-web 1.0\n", ""},
        {{"--bogus"}, 2, "", "tenace-web: unknown option or missing value: --bogus\nUsage:"},
        {{"--port"}, 2, "", "unknown option or missing value: --port\n"},
        {{"--port", "http"}, 2, "", "the port must be a number from 0 to 65535"},
        {{"--port", "65536"}, 2, "", "the port must be a number from 0 to 65535"},
        {{"--port=80x"}, 2, "", "the port must be a number from 0 to 65535"},
        {{"serve"}, 2, "", "tenace-web: unexpected argument: serve\n"},
        // Another address is warned about; this one cannot even be bound.
        {{"--host", "256.0.0.1", "--port", "0"}, 1, "",
         "warning: listening on 256.0.0.1, which other machines may reach; the default is "
         "127.0.0.1\ntenace-web: cannot listen on 256.0.0.1 port 0\n"},
    };
    for (const CommandCase& command : cases) {
        SCOPED_TRACE(command.args.empty() ? "" : command.args[0]);
        std::vector<std::string> words = {"tenace-web"};
        words.insert(words.end(), command.args.begin(), command.args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::ostringstream out, err;
        std::streambuf* const savedOut = std::cout.rdbuf(out.rdbuf());
        std::streambuf* const savedErr = std::cerr.rdbuf(err.rdbuf());
        const int status = runWebServer(static_cast<int>(words.size()), argv.data());
        std::cout.rdbuf(savedOut);
        std::cerr.rdbuf(savedErr);
        EXPECT_EQ(status, command.status);
        EXPECT_EQ(out.str().rfind(command.out, 0), 0u) << out.str();
        EXPECT_NE(err.str().find(command.err), std::string::npos) << err.str();
        // Success writes nothing on standard error, failure nothing on standard output.
        EXPECT_EQ(command.status == 0 ? err.str() : out.str(), "");
    }
}

}  // namespace
