// The HTTP side of tenace-web: the API's routes and the page's files on a cpp-httplib server.
#pragma once

#include <httplib.h>

#include <string>

#include "web/connection.h"
#include "web/service.h"

// Request bodies past this many bytes are refused.
inline constexpr size_t kMaxBodyBytes = ConnectionLimits{}.bodyBytes;

// Serves the page's files and the API of `service`, which must outlive the server:
// POST /api/solve, /api/stream (Server-Sent Events), /api/table and /api/review, to requests for
// the server's own address (`listenHost` or localhost) from its own page or from no page.
void installRoutes(httplib::Server& server, WebService& service,
                   const std::string& listenHost = "127.0.0.1");

// The program: options, then serving until killed. Returns the exit status.
int runWebServer(int argc, char** argv);
