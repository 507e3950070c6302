// The HTTP side of tenace-web: the API's routes and the page's files on a cpp-httplib server.
#pragma once

#include <httplib.h>

#include "web/service.h"

// Request bodies past this many bytes are refused.
inline constexpr size_t kMaxBodyBytes = 64 * 1024;

// Serves the page's files and the API of `service`, which must outlive the server:
// POST /api/solve, /api/stream (Server-Sent Events), /api/table and /api/review.
void installRoutes(httplib::Server& server, WebService& service);

// The program: options, then serving until killed. Returns the exit status.
int runWebServer(int argc, char** argv);
