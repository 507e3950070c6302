// Which requests tenace-web serves at all, judged on their headers before any body is read:
// those for the server's own address, sent from its own page or from no page, with a JSON body
// of a size it reads. Pages of other sites open in the same browser (cross-site requests, DNS
// rebinding) are kept out.
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>

struct Refusal {
    int status = 0;  // 0: admitted
    std::string message;
};

// Why `request` is refused, or status 0. Its Host must name, with the connection's port, the
// address the server listens on (`listenHost`), the address the connection came in on, or
// localhost (421); an Origin must be the page's own (403); a POST needs Content-Type
// application/json and no Content-Encoding (415), a plain or chunked body (501) and a
// Content-Length of at most `maxBodyBytes` (413).
Refusal admitRequest(const httplib::Request& request, const std::string& listenHost,
                     size_t maxBodyBytes);
