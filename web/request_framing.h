// Where one HTTP/1.1 request ends in the bytes a connection has sent so far, judged strictly
// before any of it is served: a request line of a known method and HTTP/1.0 or 1.1, header lines
// of a name and a value, and a body of one Content-Length or chunked in plain hex sizes with no
// trailers. Whatever breaks these rules is refused, and nothing after it is ever read as a
// request.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct RequestFrame {
    enum class State { partial, complete, refused };
    State state = State::partial;
    bool headersRead = false;  // the request line and headers are all in
    bool expectsContinue = false;  // the client waits for "100 Continue" before sending its body
    size_t begin = 0;  // the request's first byte, past empty lines before it
    size_t end = 0;    // complete: one past the request's last byte
    int status = 0;    // refused: the answer's status and why
    std::string message;
};

// The longest request line served, and the longest header line; past them 414 and 431.
inline constexpr size_t kMaxLineBytes = 8192;

// The first request in `bytes`, whose request line and headers together may take `headerBytes`
// (past it 431) and whose body as sent, chunk framing included, `bodyBytes` (past it 413).
RequestFrame frameRequest(std::string_view bytes, size_t headerBytes, size_t bodyBytes);
// As above, with the body's cap `largeBodyBytes` for requests to `largeBodyPath` (the target
// up to any "?").
RequestFrame frameRequest(std::string_view bytes, size_t headerBytes, size_t bodyBytes,
                          std::string_view largeBodyPath, size_t largeBodyBytes);
