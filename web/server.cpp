#include "web/server.h"

#include <getopt.h>
#include <malloc.h>

#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/byte_count.h"
#include "web/admission.h"
#include "web/boards.h"
#include "web/export_board.h"
#include "web/page_files.h"

namespace {

// Hand-record files come whole to this path, and may be larger than the other requests.
constexpr const char* kBoardsPath = "/api/boards";

constexpr const char* kJson = "application/json";

// The reply as the response: its status and JSON body, and when to retry a 503.
void answer(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    response.set_content(reply.body, kJson);
    if (reply.status == 503) response.set_header("Retry-After", "2");
}

// One Server-Sent Event; false once the client has gone.
bool writeEvent(httplib::DataSink& sink, const char* event, const std::string& data) {
    const std::string text = std::string("event: ") + event + "\ndata: " + data + "\n\n";
    return sink.write(text.data(), text.size());
}

// Answers with the events of a run as a stream: what `run` writes to the sink as it goes, then
// its reply as a "result" event, or as an "error" one once the time limit stopped it (nothing
// when the run was stopped because the client went). The provider runs after the handler
// returns; `run` keeps what it runs (its slot and table) alive until the response is done with.
using EventRun = std::function<std::optional<Reply>(httplib::DataSink& sink, int clientSocket)>;
void streamEvents(httplib::Response& response, EventRun run) {
    response.set_header("Cache-Control", "no-store");
    streamCurrentResponse();
    response.set_chunked_content_provider(
        "text/event-stream",
        [run = std::move(run), socket = currentConnectionSocket()](size_t, httplib::DataSink& sink) {
            const std::optional<Reply> reply = run(sink, socket);
            if (!reply || !writeEvent(sink, reply->status == 200 ? "result" : "error", reply->body))
                return false;
            sink.done();
            return true;
        });
}

// A position solve streamed as "step" events (the position and the ranges so far) and its
// "result".
void streamSolve(WebService& service, const httplib::Request& request,
                 httplib::Response& response) {
    const WebService::Prepared prepared = service.preparePosition(request.body);
    if (!prepared.solve) return answer(response, prepared.refusal);
    streamEvents(response, [solve = prepared.solve](httplib::DataSink& sink, int clientSocket) {
        return solve->run([&sink](const std::string& step) { return writeEvent(sink, "step", step); },
                          clientSocket);
    });
}

// A simulation streamed as "progress" events ({"solved", "count"}) and its "result" (the results
// as tenace-sim writes them in JSON).
void streamSimulation(WebService& service, const httplib::Request& request,
                      httplib::Response& response) {
    const WebService::PreparedSimulation prepared = service.prepareSimulation(request.body);
    if (!prepared.job) return answer(response, prepared.refusal);
    streamEvents(response, [job = prepared.job](httplib::DataSink& sink, int clientSocket) {
        return job->run(
            [&sink](uint64_t solved, uint64_t count) {
                const std::string progress = "{\"solved\":" + std::to_string(solved) +
                                             ",\"count\":" + std::to_string(count) + "}";
                return writeEvent(sink, "progress", progress);
            },
            clientSocket);
    });
}

using Route = std::pair<const char*, httplib::Server::Handler>;

// The API: each path answers POST only.
std::vector<Route> apiRoutes(WebService& service) {
    return {
        {"/api/solve",
         [&service](const httplib::Request& request, httplib::Response& response) {
             answer(response, service.solvePosition(request.body, currentConnectionSocket()));
         }},
        {"/api/stream",
         [&service](const httplib::Request& request, httplib::Response& response) {
             streamSolve(service, request, response);
         }},
        {"/api/simulate",
         [&service](const httplib::Request& request, httplib::Response& response) {
             streamSimulation(service, request, response);
         }},
        {"/api/table",
         [&service](const httplib::Request& request, httplib::Response& response) {
             answer(response, service.solveTable(request.body, currentConnectionSocket()));
         }},
        {"/api/review",
         [&service](const httplib::Request& request, httplib::Response& response) {
             answer(response, service.solveReview(request.body, currentConnectionSocket()));
         }},
        {"/api/export",
         [](const httplib::Request& request, httplib::Response& response) { answer(response, exportBoard(request.body)); }},
        {kBoardsPath,
         [](const httplib::Request& request, httplib::Response& response) { answer(response, readBoards(request.body)); }},
    };
}

const char* errorMessage(int status) {
    switch (status) {
        case 404: return "not found";
        case 405: return "method not allowed";
        default: return "the request was refused";
    }
}

const char* kUsage =
    "Usage: tenace-web [--port N] [--host ADDR] [--memory SIZE] [--solve-timeout SECONDS]\n"
    "Serves double-dummy play, the double-dummy table and par as a web page.\n"
    "\n"
    "  --port N                 listen on port N (default 8080; 0 picks a free port)\n"
    "  --host ADDR              listen on address ADDR (default 127.0.0.1, this machine only)\n"
    "  --memory SIZE            the solver's tables, in use and kept, hold at most SIZE bytes\n"
    "                           (a number, with K, M or G for binary units; default 2G)\n"
    "  --solve-timeout SECONDS  stop a solve still running after SECONDS (default 120)\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and exit\n";

constexpr const char* kLocalHost = "127.0.0.1";

// A whole number from `text` with no other characters, from 0 to `most`.
std::optional<uint64_t> readNumber(const std::string& text, uint64_t most) {
    const std::optional<uint64_t> value = readWholeNumber(text);
    if (!value || *value > most) return std::nullopt;
    return value;
}

}  // namespace

void installRoutes(httplib::Server& server, WebService& service, const std::string& listenHost) {
    server.set_payload_max_length(kMaxBoardsBodyBytes);
    const std::vector<Route> api = apiRoutes(service);
    std::set<std::string> apiPaths;
    for (const auto& [path, handler] : api) apiPaths.insert(path);
    server.set_pre_routing_handler([listenHost, apiPaths](const httplib::Request& request,
                                                          httplib::Response& response) {
        Refusal refusal =
            admitRequest(request, listenHost, request.path == kBoardsPath ? kMaxBoardsBodyBytes : kMaxBodyBytes);
        if (refusal.status == 0 && apiPaths.count(request.path) && request.method != "POST") {
            refusal = {405, errorMessage(405)};
            response.set_header("Allow", "POST");
        }
        if (refusal.status == 0) return httplib::Server::HandlerResponse::Unhandled;
        // The body, if any, is not read: the connection cannot carry another request.
        closeCurrentConnection();
        response.set_header("Connection", "close");
        answer(response, errorReply(refusal.status, refusal.message));
        return httplib::Server::HandlerResponse::Handled;
    });
    for (const PageFile& file : pageFiles()) {
        const std::string path(file.path);
        const auto handler = [file](const httplib::Request&, httplib::Response& response) {
            response.set_content(file.bytes.data(), file.bytes.size(), std::string(file.contentType));
        };
        server.Get(path, handler);
        if (path == "/index.html") server.Get("/", handler);
        if (path == "/favicon.svg") server.Get("/favicon.ico", handler);
    }
    for (const auto& [path, handler] : api) server.Post(path, handler);
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) answer(response, errorReply(response.status, errorMessage(response.status)));
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            answer(response, errorReply(500, "the server failed on this request"));
        });
}

int runWebServer(int argc, char** argv) {
    static const option kOptions[] = {{"port", required_argument, nullptr, 'p'},
                                      {"host", required_argument, nullptr, 'h'},
                                      {"memory", required_argument, nullptr, 'm'},
                                      {"solve-timeout", required_argument, nullptr, 't'},
                                      {"help", no_argument, nullptr, 'H'},
                                      {"version", no_argument, nullptr, 'V'},
                                      {nullptr, 0, nullptr, 0}};
    std::string host = kLocalHost;
    int port = 8080;
    ServiceLimits limits;
    opterr = 0;
    optind = 0;  // a full restart of getopt, so that the program may run more than once in a process
    for (int option; (option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
        switch (option) {
            case 'p': {
                const std::optional<uint64_t> value = readNumber(optarg, 65535);
                if (!value) {
                    std::cerr << "tenace-web: the port must be a number from 0 to 65535\n" << kUsage;
                    return 2;
                }
                port = static_cast<int>(*value);
                break;
            }
            case 'h': host = optarg; break;
            case 'm': {
                const std::optional<uint64_t> size = readByteCount(optarg);
                constexpr uint64_t kLeast = uint64_t{64} << 20;
                if (!size || *size < kLeast) {
                    std::cerr << "tenace-web: the memory must be a size such as 512M or 2G, at "
                                 "least 64M\n"
                              << kUsage;
                    return 2;
                }
                limits.memoryBytes = *size;
                break;
            }
            case 't': {
                const std::optional<uint64_t> seconds = readNumber(optarg, 86400);
                if (!seconds || *seconds == 0) {
                    std::cerr << "tenace-web: the solve timeout must be a number of seconds from 1 "
                                 "to 86400\n"
                              << kUsage;
                    return 2;
                }
                limits.solveTime = std::chrono::seconds(*seconds);
                break;
            }
            case 'H': std::cout << kUsage; return 0;
            case 'V': std::cout << "tenace-web 1.0\n"; return 0;
            default:
                std::cerr << "tenace-web: unknown option or missing value: "
                          << argv[optind - 1] << '\n' << kUsage;
                return 2;
        }
    }
    if (optind < argc) {
        std::cerr << "tenace-web: unexpected argument: " << argv[optind] << '\n' << kUsage;
        return 2;
    }
    if (host != kLocalHost)
        std::cerr << "tenace-web: warning: listening on " << host
                  << ", which other machines may reach; the default is 127.0.0.1\n";

    // Two allocator arenas for all threads: what one thread's tables freed is used again by
    // the next and trimmed back to the system, not kept in an arena per thread.
    mallopt(M_ARENA_MAX, 2);
    WebService service(limits);
    // Clients of other machines share the connections: one address may hold only some.
    const bool loopback = host == kLocalHost || host == "::1" || host == "localhost";
    GuardedServer server(ConnectionLimits{.largeBodyPath = kBoardsPath,
                                          .largeBodyBytes = kMaxBoardsBodyBytes,
                                          .connectionsPerAddress = loopback ? 0u : 32u});
    installRoutes(server, service, host);
    int bound = port;  // the port listened on, -1 when none
    if (port == 0)
        bound = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, port))
        bound = -1;
    if (bound < 0) {
        std::cerr << "tenace-web: cannot listen on " << host << " port " << port << '\n';
        return 1;
    }
    const bool ipv6 = host.find(':') != std::string::npos;
    std::cout << "tenace-web: open http://" << (ipv6 ? "[" + host + "]" : host) << ':' << bound
              << "/ in a browser" << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
