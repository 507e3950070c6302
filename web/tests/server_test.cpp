// The web API through a real server on 127.0.0.1 and an ephemeral port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <tuple>
#include <thread>

#include "web/page_files.h"
#include "web/server.h"
#include "web_support.h"

namespace {

using namespace web_support;
using Clock = std::chrono::steady_clock;

#ifdef TENACE_SANITIZE
// Deadlines and waits are multiplied by this, so that a slower sanitized build keeps the same
// proportions between them.
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

// A client connection on 127.0.0.1 that sends and reads raw bytes, each within a few seconds.
class RawClient {
  public:
    // Nothing is thrown when connecting fails: the result is kept in connected_, and a test that
    // depends on the connection asks connected() first.
    explicit RawClient(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    // The destructor closes the descriptor, so a copy would close it a second time. This also
    // rules out moving, which is why the tests keep many clients through unique_ptr.
    RawClient(const RawClient&) = delete;
    ~RawClient() { close(socket_); }
    bool connected() const { return connected_; }

    // Sends `bytes`; false once the server no longer takes them (it answered or closed).
    bool send(const std::string& bytes) {
        // One send may take only part of the bytes, so the loop goes on from the count already
        // sent.
        for (size_t sent = 0; sent < bytes.size();) {
            pollfd watched{socket_, POLLOUT, 0};
            // Waits up to 2 s for room to write. Input is checked before each write, because a
            // server that refuses early answers while the client is still sending; stopping there
            // leaves the answer to be read.
            if (poll(&watched, 1, 2000) != 1 || hasAnswer()) return false;
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test program; MSG_DONTWAIT keeps a full buffer from blocking past
            // the poll.
            const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN) return false;
            // On EAGAIN n is -1 and counts as 0 bytes, so the same bytes are tried again after the
            // next poll.
            sent += static_cast<size_t>(std::max<ssize_t>(n, 0));
        }
        return true;
    }
    // All the server sends until it closes the connection, or until `seconds` pass.
    std::string answer(int seconds = 10 * kSlowdown) {
        std::string text;
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        // Polling in steps of 100 ms lets the loop notice the deadline even when the server sends
        // nothing.
        for (char buffer[4096]; Clock::now() < until;) {
            pollfd watched{socket_, POLLIN, 0};
            if (poll(&watched, 1, 100) != 1) continue;
            const ssize_t n = recv(socket_, buffer, sizeof(buffer), 0);
            // 0 is an orderly close and a negative value an error such as a reset; either way the
            // text received so far is returned.
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

  private:
    // Looks without waiting. A closed or failed connection also makes poll return 1, so this is
    // true for a close without an answer as well.
    bool hasAnswer() const {
        pollfd watched{socket_, POLLIN, 0};
        return poll(&watched, 1, 0) == 1;
    }
    int socket_;
    bool connected_ = false;
};

// The status of an HTTP answer, 0 when there is none.
int statusOf(const std::string& answer) {
    // The prefix is nine characters long, so the number is read from offset 9: "HTTP/1.1 408 ..."
    // gives 408. An empty answer, or one that starts differently, gives 0.
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

// Gives each test its own service and server, listening on a thread of its own. service_ is
// declared before server_ and so is destroyed after it, which keeps it alive for the routes that
// use it.
class WebServer : public ::testing::Test {
  protected:
    // The port is bound before the thread starts, so port_ is known by the time a client is made.
    // The wait for the server to run is at most 500 steps of 10 ms, 5 s in all.
    void SetUp() override {
        installRoutes(server_, service_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(server_.is_running());
    }
    // Stopping makes listen_after_bind return, so the join can finish. When SetUp failed before
    // starting the thread there is nothing to join, hence the check.
    void TearDown() override {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    // Each call makes a new client and so a new connection: a request that ended its connection
    // cannot affect the next one.
    httplib::Client client() {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(60, 0);
        return client;
    }

    // The result is empty when no answer came at all, so callers check it before reading the
    // status or the body.
    httplib::Result post(const std::string& path, const std::string& body) {
        return client().Post(path.c_str(), body, "application/json");
    }

    // A fast request, to see that the server still answers.
    void expectAnswered() {
        // This is a real solve with known values, so it needs a free solve slot as well as a
        // working connection. A failed ASSERT here leaves only this helper, not the test that
        // called it.
        const auto result = post("/api/solve", positionRequest(words(dataLines("positions.txt").at(42))).dump());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        expectPositionValues(dataLines("positions.txt").at(42), json::parse(result->body));
    }

    // The events of a stream: its name and data, in order.
    std::vector<std::pair<std::string, json>> events(const std::string& text) {
        std::vector<std::pair<std::string, json>> found;
        size_t at = 0;
        // An event ends at a blank line, and the next one starts two characters later. In "event:
        // step\ndata: {}\n\n" the data mark is at 11, so the name is the 4 characters from 7,
        // "step", and the JSON starts at 11 + 7 = 18.
        for (size_t end; (end = text.find("\n\n", at)) != std::string::npos; at = end + 2) {
            const std::string event = text.substr(at, end - at);
            const size_t data = event.find("\ndata: ");
            EXPECT_EQ(event.rfind("event: ", 0), 0u) << event;
            // An event without a data line is checked for its name prefix but left out of the
            // result.
            if (data == std::string::npos) continue;
            found.emplace_back(event.substr(7, data - 7), json::parse(event.substr(data + 7)));
        }
        // After the last blank line nothing may be left over; a stream cut off in the middle of an
        // event fails here.
        EXPECT_EQ(at, text.size()) << "a partial event at the end";
        return found;
    }

    // Short deadlines, so that slow clients are cut off within the test.
    WebService service_{ServiceLimits{.solves = 2}};
    // Each of the three deadlines is one second, or four in a sanitized build. The service above
    // has two solve slots, so a freeCount() of 2 means that no solve is running, which several
    // tests rely on.
    GuardedServer server_{ConnectionLimits{.idle = std::chrono::seconds(kSlowdown),
                                           .headers = std::chrono::seconds(kSlowdown),
                                           .body = std::chrono::seconds(kSlowdown)}};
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
        // Only the start of the type is compared, because a charset may follow it.
        EXPECT_EQ(result->get_header_value("Content-Type").rfind(type, 0), 0u);
        EXPECT_FALSE(result->body.empty());
    }
    // Paths that climb out of the page, name its files by a directory, or merely begin like an API
    // path all get the same JSON error. "/api/solver" shows that "/api/solve" is matched whole and
    // not as a prefix.
    for (const char* path : {"/../CMakeLists.txt", "/page/index.html", "/web/page/app.js", "/api/solver"}) {
        SCOPED_TRACE(path);
        const auto result = client().Get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
        EXPECT_EQ(json::parse(result->body), json({{"error", "not found"}}));
    }
}

// The page is ES modules: the page's script and every module one of them imports are served
// at their own path as JavaScript, which browsers require of a module.
TEST_F(WebServer, ServesEveryModuleThePageImports) {
    // The page's own script is put in by hand because index.html names it in a script tag and not
    // in an import. The set keeps a module imported from several places once.
    std::set<std::string> wanted = {"/app.js"};
    // Matches only imports with braces that begin a line and name a file in the same directory.
    // The list in braces may run over several lines, since [^}] also matches a line break. "import
    // { a } from './b.js';" yields "b.js".
    const std::regex import(R"(^import \{[^}]*\} from '\./([\w-]+\.js)';)", std::regex::multiline);
    for (const PageFile& file : pageFiles()) {
        const std::string bytes(file.bytes);
        if (file.path == "/index.html") {
            EXPECT_NE(bytes.find(R"(<script type="module" src="/app.js">)"), std::string::npos);
        }
        // Every file is searched, so modules imported only by other modules are found too. The
        // iterator points into bytes, which therefore has to be a named string that outlives the
        // loop.
        for (std::sregex_iterator at(bytes.begin(), bytes.end(), import), end; at != end; ++at)
            wanted.insert("/" + (*at)[1].str());
    }
    // Without this, an expression that no longer matched the import style would leave only
    // "/app.js" and the loop below would pass while checking almost nothing.
    EXPECT_GT(wanted.size(), 5u);
    for (const std::string& path : wanted) {
        SCOPED_TRACE(path);
        const auto result = client().Get(path.c_str());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    }
}

// The API's paths answer POST alone; any other method is told so.
TEST_F(WebServer, TheApiRefusesOtherMethods) {
    for (const char* path : {"/api/solve", "/api/stream", "/api/table", "/api/review", "/api/simulate"})
        for (const char* method : {"GET", "HEAD", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
            SCOPED_TRACE(std::string(method) + " " + path);
            // The request is put together by hand so that one loop can send every method through
            // the same call.
            httplib::Request request;
            request.method = method;
            request.path = path;
            const auto result = client().send(request);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 405);
            EXPECT_EQ(result->get_header_value("Allow"), "POST");
            // An answer to HEAD carries no body, so only its status and Allow header can be
            // checked.
            if (request.method != "HEAD") {
                EXPECT_EQ(json::parse(result->body), json({{"error", "method not allowed"}}));
            }
        }
    expectAnswered();
}

// A range request gets one range at most: many ranges of the page would make an answer far
// larger than the request, and get the whole page once instead.
TEST_F(WebServer, RangesAreOneAtMost) {
    const PageFile& page = pageFiles().front();
    const std::string path(page.path), bytes(page.bytes);
    // The expected slices reach up to byte 29, so the page must be longer than that for the ranges
    // to be valid.
    ASSERT_GT(bytes.size(), 100u);
    // The finished header asks for the whole page 2001 times: once here and 2000 times in the
    // loop.
    std::string many = "bytes=0-";
    for (int i = 0; i < 2000; ++i) many += ",0-";
    // Both ends of a range are inclusive, so 10-19 is ten bytes from offset 10, sent with status
    // 206. Two small ranges that do not overlap get the whole page with 200, just as the 2001
    // large ones do.
    for (const auto& [range, status, body] : std::vector<std::tuple<std::string, int, std::string>>{
             {"bytes=10-19", 206, bytes.substr(10, 10)},
             {many, 200, bytes},
             {"bytes=0-9,20-29", 200, bytes}}) {
        // Only the start of the range is shown in a failure, since the long one runs to about 6000
        // characters.
        SCOPED_TRACE(range.substr(0, 20));
        const auto result = client().Get(path.c_str(), {{"Range", range}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, status);
        EXPECT_EQ(result->body, body);
    }
}

// Takes a lead, a position and a full table through the server and compares each with known
// values, so a mix-up between the kinds of answer would show.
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
    // At least one step has to come before the result; otherwise the loop over the steps would
    // check nothing.
    ASSERT_GE(stream.size(), 2u);
    for (size_t i = 0; i + 1 < stream.size(); ++i) EXPECT_EQ(stream[i].first, "step");
    EXPECT_EQ(stream.back().first, "result");
    expectPositionValues(line, stream.back().second);
    // The same request without streaming must give the very same JSON as the last event, so the
    // two paths cannot drift apart.
    const auto plain = post("/api/solve", request);
    ASSERT_TRUE(plain);
    EXPECT_EQ(json::parse(plain->body), stream.back().second);
    // A refused stream is a plain JSON error.
    const auto refused = post("/api/stream", "{}");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_TRUE(json::parse(refused->body).contains("error"));
}

TEST_F(WebServer, StreamsSimulationProgressThenTheResult) {
    const json request = {{"question", "leads"},
                          {"deal", "N:KQ95.J76.KQ3.K74 T862.A98.J74.A98 AJ74.KQ3.A85.J62 3.T542.T962.QT53"},
                          {"contract", "3NT:S"},
                          {"count", 6},
                          {"seed", 3}};
    const auto result = post("/api/simulate", request.dump());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/event-stream");
    const auto stream = events(result->body);
    // Six deals give six progress events and one result.
    ASSERT_EQ(stream.size(), 7u);
    // The events must count 1, 2, up to 6 in this order, with none skipped, repeated or merged.
    for (uint64_t i = 0; i < 6; ++i) {
        EXPECT_EQ(stream[i].first, "progress");
        EXPECT_EQ(stream[i].second, (json{{"solved", i + 1}, {"count", 6}}));
    }
    EXPECT_EQ(stream.back().first, "result");
    EXPECT_EQ(stream.back().second["analysis"], "leads");
    EXPECT_EQ(stream.back().second["solved"], 6);
    // Every lead of West's hand is counted over every deal.
    ASSERT_FALSE(stream.back().second["leads"].empty());
    for (const json& lead : stream.back().second["leads"]) {
        // Each entry of deals_by_tricks is a number of deals, so the entries of one lead have to
        // add up to the 6 deals solved.
        uint64_t deals = 0;
        for (const json& count : lead["deals_by_tricks"]) deals += count.get<uint64_t>();
        EXPECT_EQ(deals, 6u) << lead.dump();
    }
    // The request names a question but no deal, contract or count. It is refused before the stream
    // begins, when a 400 status and a JSON body can still be sent.
    const auto refused = post("/api/simulate", R"({"question":"leads"})");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->get_header_value("Content-Type"), "application/json");
}

TEST_F(WebServer, EveryBadRequestGetsItsErrorAndTheNextIsAnswered) {
    // Each bad position goes to both the plain and the streaming path, which must refuse it with
    // the same words.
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
        // Asked after every case and not once at the end, so that a request that harms the server
        // is named by its own trace.
        expectAnswered();
    }
}

TEST_F(WebServer, RefusesBodiesOver64KiB) {
    // A valid request padded with blanks past the limit; one byte less is accepted.
    const std::string request = positionRequest(words(dataLines("positions.txt").at(42))).dump();
    // The limit is inclusive: a body of exactly kMaxBodyBytes is solved and one byte more is
    // refused.
    for (const size_t size : {kMaxBodyBytes + 1, kMaxBodyBytes}) {
        SCOPED_TRACE(size);
        // The request has to be shorter than the limit, or the unsigned subtraction would wrap.
        // Blanks after a JSON value are still valid JSON, so size alone decides the outcome.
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
        // Holding both slots here makes the service busy for certain, with no need to time real
        // solves. They are given back at the end of the block, and the last check of the test
        // needs that.
        const auto first = service_.slots().tryTake();
        const auto second = service_.slots().tryTake();
        ASSERT_TRUE(first && second);
        for (const char* path : {"/api/solve", "/api/stream", "/api/table"}) {
            SCOPED_TRACE(path);
            // The table path takes a request of another shape. Both bodies are valid, so the only
            // reason for a refusal is the lack of a slot.
            const auto result =
                post(path, path == std::string("/api/table") ? kTableRequest
                                                             : sampleWith("\"trumps\":\"S\",\"declarer\":\"W\""));
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 503);
            EXPECT_EQ(result->get_header_value("Retry-After"), "2");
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
    // The first four words of the line are the hands in the order north, east, south, west.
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
    // Returning false cancels the request after the first piece of the stream has arrived, which
    // closes the connection.
    stream.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
        received.append(data, length);
        return false;
    };
    const auto start = std::chrono::steady_clock::now();
    client().send(stream);
    // The first bytes must be a narrowing step: this shows that the solve was still under way when
    // the client left.
    EXPECT_EQ(received.rfind("event: step\n", 0), 0u);
    // Ends when both slots are free or when the time is up; the check after it tells which one it
    // was.
    while (service_.slots().freeCount() < 2 && std::chrono::steady_clock::now() - start < kWithin)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(service_.slots().freeCount(), 2) << "the solve went on after its client left";
    expectAnswered();
}

// A request of a hostile client, what it gets, and a part of the error it is told.
struct HostileCase {
    const char* what;
    std::string head;        // the request line and headers
    std::string body;        // sent after the head in one piece
    std::string piece;       // then sent again and again while the server reads, up to 1 MiB
    // 200 marks a request that must be served; its error text is then not looked at.
    int status;
    std::string error;
};

TEST_F(WebServer, HostileRequestsAreRefusedAndTheServerAnswersOn) {
    const std::string port = std::to_string(port_);
    const std::string host = "Host: 127.0.0.1:" + port + "\r\n";
    // Hides the fixture's post inside this test: it only builds the request line and headers,
    // ended by a blank line, to be sent as raw bytes.
    const auto post = [&](const std::string& headers) {
        return "POST /api/solve HTTP/1.1\r\n" + headers + "\r\n";
    };
    const std::string json = "Content-Type: application/json\r\n";
    const std::string close = "Connection: close\r\n";  // for answers that keep the connection
    const std::string good = positionRequest(words(dataLines("positions.txt").at(42))).dump();
    // Gives the true length of the body, so in the cases that use it the framing is correct and
    // something else must cause the refusal.
    const auto sized = [&](const std::string& body) {
        return "Content-Length: " + std::to_string(body.size()) + "\r\n";
    };
    // `played` nested as deep as a body within the cap allows.
    const std::string deep = sampleWith("\"trumps\":\"S\",\"declarer\":\"W\",\"played\":" +
                                        std::string(30000, '[') + std::string(30000, ']'));
    // Cuts the body into chunks of up to 4096 bytes, each after its length in hexadecimal, so a
    // full chunk starts with "1000". The chunk of length 0 ends the body.
    const auto chunked = [](const std::string& body) {
        std::string text;
        for (size_t at = 0; at < body.size(); at += 4096) {
            const std::string part = body.substr(at, 4096);
            std::ostringstream size;
            size << std::hex << part.size();
            text += size.str() + "\r\n" + part + "\r\n";
        }
        return text + "0\r\n\r\n";
    };
    std::string manyHeaders;
    // 40 headers of a little over 1000 bytes make more than 40000 bytes, past the cap of 32 KiB
    // (32768), although each one alone is small.
    for (int i = 0; i < 40; ++i) manyHeaders += "X-Pad-" + std::to_string(i) + ": " + std::string(1000, 'a') + "\r\n";
    // Most header cases carry the valid body, so that only the header can be the reason. The chunk
    // "2000" is hexadecimal for 8192 bytes: eight of them reach 64 KiB and the ninth passes it.
    // The length 4294967296 is 2 to the power 32, which would become 0 if cut to 32 bits.
    const std::vector<HostileCase> cases = {
        {"deep body", post(host + close + json + sized(deep)), deep, "", 400, "nests deeper than 2 levels"},
        {"deep body, chunked", post(host + close + json + "Transfer-Encoding: chunked\r\n"), chunked(deep), "",
         400, "nests deeper than 2 levels"},
        {"chunked body past the cap", post(host + json + "Transfer-Encoding: chunked\r\n"), "",
         "2000\r\n" + std::string(0x2000, ' ') + "\r\n", 413, "over 64 KiB"},
        {"length past the cap", post(host + json + "Content-Length: 4294967296\r\n"), "",
         std::string(8192, ' '), 413, "over 64 KiB"},
        {"gzip body", post(host + json + "Content-Encoding: gzip\r\n" + sized(good)), good, "", 415,
         "Content-Encoding"},
        {"headers past the cap", post(host + json + manyHeaders), "", "", 431, "over 32 KiB"},
        {"foreign Host", post("Host: attacker.example:" + port + "\r\n" + json + sized(good)), good, "",
         421, "answers only requests for localhost:" + port},
        {"Host without the port", post("Host: 127.0.0.1\r\n" + json + sized(good)), good, "", 421,
         "answers only"},
        {"no Host", post(json + sized(good)), good, "", 421, "answers only"},
        {"foreign Host for the page", "GET / HTTP/1.1\r\nHost: attacker.example:" + port + "\r\n\r\n",
         "", "", 421, "answers only"},
        {"foreign Origin", post(host + "Origin: http://attacker.example\r\n" + json + sized(good)), good,
         "", 403, "another site's page"},
        {"text/plain POST", post(host + "Content-Type: text/plain\r\n" + sized(good)), good, "", 415,
         "application/json"},
        {"form POST", post(host + "Content-Type: application/x-www-form-urlencoded\r\n" + sized(good)),
         good, "", 415, "application/json"},
        {"no Content-Type", post(host + sized(good)), good, "", 415, "application/json"},
        // What the page itself sends is served, by either name.
        {"the page's own Origin", post(host + close + "Origin: http://127.0.0.1:" + port + "\r\n" + json + sized(good)),
         good, "", 200, ""},
        {"localhost", post("Host: LocalHost:" + port + "\r\n" + close + "Content-Type: application/json; charset=utf-8\r\n" +
                           sized(good)),
         good, "", 200, ""},
    };
    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        RawClient client(port_);
        ASSERT_TRUE(client.connected());
        // The result is ignored on purpose: a server that refuses on the headers may answer before
        // it has taken the whole body.
        client.send(hostile.head + hostile.body);
        // Goes on until send reports an answer or a close, or until 1 MiB has gone out, so a
        // server that never refused could not keep the loop running. Cases without a piece skip
        // it.
        for (size_t sent = 0; !hostile.piece.empty() && sent < (1u << 20) && client.send(hostile.piece);)
            sent += hostile.piece.size();
        const std::string answer = client.answer();
        EXPECT_EQ(statusOf(answer), hostile.status) << answer.substr(0, 300);
        if (hostile.status != 200) {
            // Refused before its body was read, the connection cannot go on.
            if (hostile.status != 400) {
                EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
            }
            // The body starts after the first blank line, which is 4 characters long.
            const size_t body = answer.find("\r\n\r\n");
            ASSERT_NE(body, std::string::npos);
            EXPECT_NE(json::parse(answer.substr(body + 4))["error"].get<std::string>().find(hostile.error),
                      std::string::npos);
        }
        expectAnswered();
    }
}

// A fault in a request's framing or syntax is answered once and ends the connection: a
// request the client sends after it is never served, whatever the fault.
TEST_F(WebServer, ARefusalEndsItsConnection) {
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    // Only the head of a chunked request; each case adds its own faulty chunks.
    const std::string chunked =
        "POST /api/solve HTTP/1.1\r\n" + host + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    // A complete, valid table request to follow each faulty one. Were the connection to go on, it
    // would be answered and show up as a second status line.
    const std::string smuggled = "POST /api/table HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n" +
                                 "Content-Length: " + std::to_string(kTableRequest.size()) + "\r\n\r\n" + kTableRequest;
    // In "chunk data ended early" the size promises 5 bytes but only "{}" and a line end, 4 bytes,
    // are there. The fifth is the P of the next request, and what follows it is not the line end a
    // chunk needs.
    const std::vector<std::tuple<const char*, std::string, int>> cases = {
        {"a chunk size not hex", chunked + "zz\r\n", 400},
        {"a chunk size with 0x", chunked + "0x2\r\n{}\r\n0\r\n\r\n", 400},
        {"a trailer", chunked + "2\r\n{}\r\n0\r\nX-Trailer: 1\r\n\r\n", 400},
        {"chunk data ended early", chunked + "5\r\n{}\r\n", 400},
        {"an address too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
        {"an unknown method", "FOO / HTTP/1.1\r\n" + host + "X-One: 1\r\nX-Two: 2\r\n\r\n", 400},
        {"an HTTP/0.9 line", "GET /\r\n" + host + "\r\n", 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\n" + host + "\r\n", 505},
    };
    for (const auto& [what, request, status] : cases) {
        SCOPED_TRACE(what);
        RawClient client(port_);
        ASSERT_TRUE(client.connected());
        // Both requests go out together, so the second may already be waiting at the server when
        // the first is refused.
        client.send(request + smuggled);
        const auto start = Clock::now();
        const std::string answer = client.answer();
        // answer() gives up after twice this time, so a connection that the server left open fails
        // here even if the text it sent was right.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5 * kSlowdown)) << "the connection stayed open";
        EXPECT_EQ(statusOf(answer), status) << answer.substr(0, 300);
        // One answer, and a short one.
        EXPECT_EQ(answer.find("\nHTTP/"), std::string::npos) << answer;
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
        // An answer of this size has room for the headers and a short error, but not for a stretch
        // of the request echoed back.
        EXPECT_LT(answer.size(), 400u);
        const size_t body = answer.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos);
        EXPECT_TRUE(json::parse(answer.substr(body + 4)).contains("error"));
    }
    expectAnswered();
}

// Beyond loopback the connections of one client address are bounded: those past the bound are
// refused at once, and a place is free again when one closes.
TEST(WebServerConnections, OneAddressHoldsABoundedNumber) {
    WebService service{ServiceLimits{.solves = 1}};
    GuardedServer server{ConnectionLimits{.connectionsPerAddress = 3}};
    installRoutes(server, service);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    {
        std::vector<std::unique_ptr<RawClient>> held;
        // These connections send nothing: being open is enough to take up a place.
        for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawClient>(port));
        for (int i = 0; i < 2; ++i) {
            RawClient refused(port);
            // The connection itself succeeds; the refusal arrives as an HTTP answer although the
            // client has sent no request.
            ASSERT_TRUE(refused.connected());
            EXPECT_EQ(statusOf(refused.answer()), 503);
        }
        // Destroying the client closes its socket, which leaves two connections held and one place
        // open.
        held.pop_back();
        // The reception sees the close in its own time: a fresh connection is served soon.
        int status = 0;
        // Tries up to 50 times with 20 ms between, since a try made too early may still be
        // refused.
        for (int i = 0; i < 50 && status != 200; ++i) {
            RawClient client(port);
            client.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n");
            status = statusOf(client.answer());
            if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(status, 200);
    }
    server.stop();
    serving.join();
}

// Large bodies being sent at once are bounded: past the bound a further one is refused busy,
// and the one being read goes on (here to its body deadline).
TEST(WebServerConnections, LargeBodiesAtOnceAreBounded) {
    WebService service{ServiceLimits{.solves = 1}};
    // One large body at a time is allowed on this path. The length of 500000 announced below is
    // above the 64 KiB limit of ordinary requests but within the 1 MiB given here.
    GuardedServer server{ConnectionLimits{.largeBodyPath = "/api/boards",
                                          .largeBodyBytes = 1 << 20,
                                          .largeRequests = 1,
                                          .body = std::chrono::seconds(kSlowdown)}};
    installRoutes(server, service);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    {
        const std::string head = "POST /api/boards HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                 "\r\nContent-Type: application/json\r\nContent-Length: 500000\r\n\r\n";
        RawClient first(port), second(port);
        // Each client sends 150000 of the 500000 bytes it announced and then stops, so the request
        // that is being read can only end at the body deadline, with 408.
        first.send(head + std::string(150000, ' '));
        second.send(head + std::string(150000, ' '));
        std::vector<int> statuses = {statusOf(first.answer()), statusOf(second.answer())};
        // Which of the two connections gets the place is not fixed, so the statuses are sorted
        // before they are compared.
        std::sort(statuses.begin(), statuses.end());
        EXPECT_EQ(statuses, (std::vector<int>{408, 503}));
    }
    server.stop();
    serving.join();
}

// A burst of requests may start workers up to the bound; those beyond the core end once idle.
TEST(WebServerConnections, WorkersBeyondTheCoreEndWhenIdle) {
    WebService service{ServiceLimits{.solves = 1}};
    // The bound of six workers and the core of one are far enough apart for both the growth and
    // the return to the core to be checked.
    GuardedServer server{ConnectionLimits{.workers = 6, .coreWorkers = 1}};
    installRoutes(server, service);
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    {
        // All 100 connections are opened before the first request is sent, so that the requests
        // arrive close together.
        std::vector<std::unique_ptr<RawClient>> burst;
        for (int i = 0; i < 100; ++i) burst.push_back(std::make_unique<RawClient>(port));
        for (auto& client : burst)
            client->send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n");
        // The count is sampled after each answer while the burst is being served, and the highest
        // sample may not pass the bound.
        size_t most = 0;
        for (auto& client : burst) {
            EXPECT_EQ(statusOf(client->answer()), 200);
            most = std::max(most, server.workerCount());
        }
        EXPECT_LE(most, 6u);
    }
    // Waits up to 200 steps of 50 ms, 10 s in a plain build, for the count to fall to the one core
    // worker.
    for (int i = 0; i < 200 * kSlowdown && server.workerCount() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(server.workerCount(), 1u);
    server.stop();
    serving.join();
}

// Clients that send their headers a byte at a time, and connections that send nothing, hold
// workers only until their deadlines, and never the workers others need.
TEST_F(WebServer, SlowClientsAreCutOffWithoutStarvingOthers) {
    std::vector<std::unique_ptr<RawClient>> idle, dripping;
    for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<RawClient>(port_));
    // More dripping clients than connection workers.
    for (int i = 0; i < 200; ++i) dripping.push_back(std::make_unique<RawClient>(port_));
    const std::string head = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    // The request line is sent whole, so these clients have begun a request and only their headers
    // are late.
    for (auto& client : dripping) client->send("POST /api/solve HTTP/1.1\r\n");
    std::thread drip([&] {
        for (size_t i = 0; i < head.size() && i < 15; ++i) {
            for (auto& client : dripping) client->send(head.substr(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100 * kSlowdown));
        }
    });
    // Gives the server time to take in the 300 slow connections before the good request is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    expectAnswered();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(kSlowdown)) << "a good request waited";
    // The dripping thread uses the same clients and the local head, so it has to end before their
    // answers are read.
    drip.join();
    // The header deadline (a second here) has passed for every dripping client by now, or
    // soon does.
    for (auto& client : dripping) EXPECT_EQ(statusOf(client->answer(3 * kSlowdown)), 408);
    // A connection that never began a request gets no bytes at all, not even a 408.
    for (auto& client : idle) EXPECT_EQ(client->answer(3 * kSlowdown), "");
    expectAnswered();
}

// A solve that would run for many minutes (the last deal of hard.txt) stops once its client
// closes the connection, and its slot is free again at once.
TEST_F(WebServer, ASolveWhoseClientLeavesStops) {
    const auto w = words(dataLines("hard.txt").back());
    const json hands = {{"north", w[0]}, {"east", w[1]}, {"south", w[2]}, {"west", w[3]}};
    // Both kinds of long work are tried, a single solve and a whole table; the table request
    // consists of the hands alone.
    for (const auto& [path, body] : std::vector<std::pair<std::string, json>>{
             {"/api/solve", {{"hands", hands}, {"trumps", "N"}, {"declarer", "S"}}},
             {"/api/table", {{"hands", hands}}}}) {
        SCOPED_TRACE(path);
        const std::string request = body.dump();
        {
            RawClient client(port_);
            ASSERT_TRUE(client.connected());
            ASSERT_TRUE(client.send("POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                    std::to_string(port_) + "\r\nContent-Type: application/json\r\n" +
                                    "Content-Length: " + std::to_string(request.size()) + "\r\n\r\n" + request));
            // Waits up to 2 s for the request to take a slot.
            for (int i = 0; i < 200 && service_.slots().freeCount() == 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // A slot that is still taken after another 300 ms shows a solve at work, not one that
            // ended at once. Without that, the free slot checked later would prove nothing.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_EQ(service_.slots().freeCount(), 1) << "the solve is not running";
        }
        const auto left = Clock::now();
        // The client was closed at the end of the block above, and the slot must come back within
        // a second of that, or four in a sanitized build.
        while (service_.slots().freeCount() < 2 && Clock::now() - left < std::chrono::seconds(kSlowdown))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(service_.slots().freeCount(), 2) << "the solve went on after its client left";
        expectAnswered();
    }
}

// One call of the program. An empty out or err matches any text, as the comparisons are for a
// start and for a part.
struct CommandCase {
    // Without the program's name, which the loop puts in front.
    std::vector<std::string> args;
    int status;
    std::string out;  // the start of standard output
    std::string err;  // a part of standard error
};

// The program's options, run in process; none of these cases starts serving.
TEST(WebCommandLine, HelpVersionAndBadUsage) {
    // Values just outside a range are used where there is one: 65536 for the port, 63M for the
    // memory, 0 for the timeout. Options are given both as two arguments and joined by "=". Bad
    // usage ends with 2, and an address that cannot be bound ends with 1.
    const std::vector<CommandCase> cases = {
        {{"--help"}, 0, "Usage: tenace-web [--port N] [--host ADDR] [--memory SIZE] [--solve-timeout SECONDS]\n", ""},
        {{"--version"}, 0, "tenace-web 1.0\n", ""},
        {{"--bogus"}, 2, "", "tenace-web: unknown option or missing value: --bogus\nUsage:"},
        {{"--port"}, 2, "", "unknown option or missing value: --port\n"},
        {{"--port", "http"}, 2, "", "the port must be a number from 0 to 65535"},
        {{"--port", "65536"}, 2, "", "the port must be a number from 0 to 65535"},
        {{"--port=80x"}, 2, "", "the port must be a number from 0 to 65535"},
        {{"serve"}, 2, "", "tenace-web: unexpected argument: serve\n"},
        {{"--memory", "1T"}, 2, "", "the memory must be a size such as 512M or 2G, at least 64M"},
        {{"--memory", "63M"}, 2, "", "the memory must be a size such as 512M or 2G, at least 64M"},
        {{"--memory=-1G"}, 2, "", "the memory must be a size such as 512M or 2G, at least 64M"},
        {{"--solve-timeout", "0"}, 2, "", "the solve timeout must be a number of seconds from 1 to 86400"},
        {{"--solve-timeout", "2m"}, 2, "", "the solve timeout must be a number of seconds from 1 to 86400"},
        // Another address is warned about; this one cannot even be bound.
        {{"--host", "256.0.0.1", "--port", "0"}, 1, "",
         "warning: listening on 256.0.0.1, which other machines may reach; the default is "
         "127.0.0.1\ntenace-web: cannot listen on 256.0.0.1 port 0\n"},
    };
    for (const CommandCase& command : cases) {
        SCOPED_TRACE(command.args.empty() ? "" : command.args[0]);
        std::vector<std::string> words = {"tenace-web"};
        words.insert(words.end(), command.args.begin(), command.args.end());
        // The pointers lead into the strings of words, so words must not change from here on. The
        // closing null is what main would receive and is not part of the count passed on.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::ostringstream out, err;
        // Output goes to local streams during the call. The old buffers are put back right after
        // it, since std::cout and std::cerr outlive out and err and would otherwise point to
        // destroyed buffers.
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
