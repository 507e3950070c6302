#include "web/server.h"

#include <getopt.h>

#include <iostream>
#include <string>

#include "web/page_files.h"

namespace {

constexpr const char* kJson = "application/json";

void send(httplib::Response& response, const Reply& reply) {
    response.status = reply.status;
    response.set_content(reply.body, kJson);
}

// One Server-Sent Event; false once the client has gone.
bool writeEvent(httplib::DataSink& sink, const char* event, const std::string& data) {
    const std::string text = std::string("event: ") + event + "\ndata: " + data + "\n\n";
    return sink.write(text.data(), text.size());
}

void streamSolve(WebService& service, const httplib::Request& request,
                 httplib::Response& response) {
    const WebService::Prepared prepared = service.preparePosition(request.body);
    if (!prepared.solve) return send(response, prepared.refusal);
    response.set_header("Cache-Control", "no-store");
    // The provider runs after this handler returns and keeps the solve (its slot and table)
    // alive until the response is done with.
    response.set_chunked_content_provider(
        "text/event-stream", [solve = prepared.solve](size_t, httplib::DataSink& sink) {
            const std::string result =
                solve->run([&sink](const std::string& step) { return writeEvent(sink, "step", step); });
            if (result.empty() || !writeEvent(sink, "result", result)) return false;
            sink.done();
            return true;
        });
}

const char* errorMessage(int status) {
    switch (status) {
        case 404: return "not found";
        case 405: return "method not allowed";
        case 413: return "the request body is over 64 KiB";
        default: return "the request was refused";
    }
}

const char* kUsage =
    "Usage: tenace-web [--port N] [--host ADDR]\n"
    "Serves double-dummy play, the double-dummy table and par as a web page.\n"
    "\n"
    "  --port N      listen on port N (default 8080; 0 picks a free port)\n"
    "  --host ADDR   listen on address ADDR (default 127.0.0.1, this machine only)\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n";

constexpr const char* kLocalHost = "127.0.0.1";

}  // namespace

void installRoutes(httplib::Server& server, WebService& service) {
    server.set_payload_max_length(kMaxBodyBytes);
    for (const PageFile& file : pageFiles()) {
        const std::string path(file.path);
        const auto handler = [file](const httplib::Request&, httplib::Response& response) {
            response.set_content(file.bytes.data(), file.bytes.size(), std::string(file.contentType));
        };
        server.Get(path, handler);
        if (path == "/index.html") server.Get("/", handler);
    }
    server.Post("/api/solve", [&service](const httplib::Request& request, httplib::Response& response) {
        send(response, service.solvePosition(request.body));
    });
    server.Post("/api/stream", [&service](const httplib::Request& request, httplib::Response& response) {
        streamSolve(service, request, response);
    });
    server.Post("/api/table", [&service](const httplib::Request& request, httplib::Response& response) {
        send(response, service.solveTable(request.body));
    });
    server.Post("/api/review", [&service](const httplib::Request& request, httplib::Response& response) {
        send(response, service.solveReview(request.body));
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) send(response, errorReply(response.status, errorMessage(response.status)));
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            send(response, errorReply(500, "the server failed on this request"));
        });
}

int runWebServer(int argc, char** argv) {
    static const option kOptions[] = {{"port", required_argument, nullptr, 'p'},
                                      {"host", required_argument, nullptr, 'h'},
                                      {"help", no_argument, nullptr, 'H'},
                                      {"version", no_argument, nullptr, 'V'},
                                      {nullptr, 0, nullptr, 0}};
    std::string host = kLocalHost;
    int port = 8080;
    opterr = 0;
    optind = 0;  // a full restart of getopt, so that the program may run more than once in a process
    for (int option; (option = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
        switch (option) {
            case 'p': {
                const std::string text = optarg;
                size_t end = 0;
                int value = -1;
                try {
                    value = std::stoi(text, &end);
                } catch (const std::exception&) {
                }
                if (end != text.size() || value < 0 || value > 65535) {
                    std::cerr << "tenace-web: the port must be a number from 0 to 65535\n" << kUsage;
                    return 2;
                }
                port = value;
                break;
            }
            case 'h': host = optarg; break;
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

    WebService service;
    httplib::Server server;
    installRoutes(server, service);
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
