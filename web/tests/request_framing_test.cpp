// Where a request ends in what a connection has sent, and which bytes are refused.
#include "web/request_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/framing_check.h"
#include "support.h"

namespace {

using State = RequestFrame::State;

struct FrameCase {
    const char* what;
    std::string bytes;
    State state;
    size_t end = 0;   // complete: the request's length
    int status = 0;   // refused
};

constexpr size_t kHeaderBytes = 32 * 1024, kBodyBytes = 64 * 1024;

const std::string kPost = "POST /api/solve HTTP/1.1\r\nHost: h\r\n";
const std::string kChunked = kPost + "Transfer-Encoding: chunked\r\n\r\n";

TEST(RequestFraming, FindsTheRequestsEndOrRefusesIt) {
    const std::string get = "GET / HTTP/1.1\r\nHost: h\r\n\r\n";
    const std::string sized = kPost + "Content-Length: 5\r\n\r\nhello";
    const std::string smuggled = "POST /api/table HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\n{}";
    const std::vector<FrameCase> cases = {
        {"a GET", get, State::complete, get.size()},
        {"a GET, then the next request", get + get, State::complete, get.size()},
        {"a GET, not all in", get.substr(0, 20), State::partial},
        {"a sized body", sized, State::complete, sized.size()},
        {"a sized body, not all in", sized.substr(0, sized.size() - 1), State::partial},
        {"a chunked body", kChunked + "5\r\nhello\r\nA;name=value\r\n0123456789\r\n0\r\n\r\n" + get,
         State::complete, kChunked.size() + 41},
        {"a chunked body, not all in", kChunked + "5\r\nhel", State::partial},
        {"the last chunk, not all in", kChunked + "0\r\n\r", State::partial},
        // The request line.
        {"an unknown method", "FOO / HTTP/1.1\r\n", State::refused, 0, 400},
        {"a method in lower case", "get / HTTP/1.1\r\n\r\n", State::refused, 0, 400},
        {"an HTTP/0.9 line", "GET /\r\nHost: h\r\n\r\n", State::refused, 0, 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\nHost: h\r\n\r\n", State::refused, 0, 505},
        {"a version without its digits", "GET / HTTP/1.\n\r\n\r\n", State::refused, 0, 400},
        {"two blanks", "GET  / HTTP/1.1\r\n\r\n", State::refused, 0, 400},
        {"a control in the target", "GET /a\x01 HTTP/1.1\r\n\r\n", State::refused, 0, 400},
        {"a long target", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", State::refused, 0, 414},
        {"a long target, not all in", "GET /" + std::string(9000, 'a'), State::refused, 0, 414},
        // The headers.
        {"a line without a colon", "GET / HTTP/1.1\r\nHost h\r\n\r\n", State::refused, 0, 400},
        {"a blank before the colon", "GET / HTTP/1.1\r\nHost : h\r\n\r\n", State::refused, 0, 400},
        {"a folded line", "GET / HTTP/1.1\r\nHost: h\r\n x\r\n\r\n", State::refused, 0, 400},
        {"a bare LF", "GET / HTTP/1.1\nHost: h\r\n\r\n", State::refused, 0, 400},
        {"a NUL in a value", std::string("GET / HTTP/1.1\r\nX: a\0b\r\n\r\n", 27), State::refused, 0, 400},
        {"a header line past 8 KiB", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
         State::refused, 0, 431},
        {"headers past the cap", "GET / HTTP/1.1\r\n" + std::string(kHeaderBytes, 'a'), State::refused, 0, 431},
        // The body's framing.
        {"two lengths", kPost + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", State::refused, 0, 400},
        {"a signed length", kPost + "Content-Length: +2\r\n\r\n{}", State::refused, 0, 400},
        {"a length and chunks", kPost + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n",
         State::refused, 0, 400},
        {"a length past the cap", kPost + "Content-Length: 65537\r\n\r\n", State::refused, 0, 413},
        {"gzip framing", kPost + "Transfer-Encoding: gzip, chunked\r\n\r\n", State::refused, 0, 501},
        {"a chunk size not hex", kChunked + "zz\r\n" + smuggled, State::refused, 0, 400},
        {"a chunk size not hex, before its line end", kChunked + "zz", State::refused, 0, 400},
        {"a CR inside a chunk's size line", kChunked + "2\rx\r\n{}\r\n0\r\n\r\n", State::refused, 0, 400},
        {"a chunk size with 0x", kChunked + "0x2\r\n{}\r\n0\r\n\r\n", State::refused, 0, 400},
        {"a chunk size with a sign", kChunked + "+2\r\n{}\r\n0\r\n\r\n", State::refused, 0, 400},
        {"a chunk size with blanks", kChunked + " 2\r\n{}\r\n0\r\n\r\n", State::refused, 0, 400},
        {"a chunk size past the cap", kChunked + "fffffffffff\r\n", State::refused, 0, 413},
        {"chunks past the cap", kChunked + "8000\r\n" + std::string(0x8000, ' ') + "\r\n8000\r\n",
         State::refused, 0, 413},
        {"a trailer", kChunked + "0\r\nX-Trailer: 1\r\n\r\n", State::refused, 0, 400},
        {"chunk data without its line end", kChunked + "2\r\n{}xx" + smuggled, State::refused, 0, 400},
        {"chunk data ended early", kChunked + "5\r\n{}\r\n" + smuggled, State::refused, 0, 400},
    };
    for (const FrameCase& frameCase : cases) {
        SCOPED_TRACE(frameCase.what);
        const RequestFrame frame = frameRequest(frameCase.bytes, kHeaderBytes, kBodyBytes);
        EXPECT_EQ(frame.state, frameCase.state) << frame.message;
        if (frameCase.state == State::complete) {
            EXPECT_EQ(frame.end, frameCase.end);
        }
        EXPECT_EQ(frame.status, frameCase.status);
        EXPECT_EQ(frame.message.empty(), frameCase.status == 0);
        // The bytes arrive in any pieces, each part waited on or judged as the whole is.
        EXPECT_EQ(framing_check::checkInput(frameCase.bytes), "");
    }
}

// Empty lines before a request are passed over; headers known complete start the body's clock.
TEST(RequestFraming, PassesOverEmptyLinesAndSaysWhenTheHeadersAreIn) {
    const RequestFrame leading = frameRequest("\r\n\r\nGET / HTTP/1.1\r\n\r\n", kHeaderBytes, kBodyBytes);
    EXPECT_EQ(leading.state, State::complete);
    EXPECT_EQ(leading.begin, 4u);
    EXPECT_EQ(leading.end, 22u);
    EXPECT_EQ(frameRequest("\r\n", kHeaderBytes, kBodyBytes).state, State::partial);
    const RequestFrame waiting =
        frameRequest(kPost + "Content-Length: 9\r\nExpect: 100-continue\r\n\r\n", kHeaderBytes, kBodyBytes);
    EXPECT_EQ(waiting.state, State::partial);
    EXPECT_TRUE(waiting.headersRead);
    EXPECT_TRUE(waiting.expectsContinue);
    EXPECT_FALSE(frameRequest(kPost, kHeaderBytes, kBodyBytes).headersRead);
}

// The inputs of the framing's fuzz target (its seeds and the inputs kept from fuzzing), checked
// in this process as the target checks them.
TEST(RequestFraming, FuzzInputsFramedAsPromised) {
    const auto files = testing_support::fuzzInputFiles({"framing_corpus", "framing_regressions"});
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) EXPECT_EQ(framing_check::checkInput(testing_support::fileBytes(file)), "") << file;
}

}  // namespace
