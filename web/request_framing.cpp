/*
 * Finds where the first HTTP request in a buffer ends, or why it must be refused. Nothing is kept
 * between calls, so the bytes must be given again from the same start once more have arrived.
 * frameRequest skips empty lines, has checkRequestLine judge the first line, then waits for the
 * whole head before it reads the headers that decide how the body is framed. A chunked body is
 * walked by frameChunks, and any other is measured by its Content-Length. A default RequestFrame
 * is partial, so the helpers return {} for "go on" or "more bytes are needed".
 */
#include "web/request_framing.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr size_t kMaxChunkLineBytes = 1024;  // a chunk's size and extensions
constexpr size_t kMaxHexDigits = 15;         // a chunk's size, far past any body served

bool isTokenChar(char c) {
    constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kMarks.find(c) != std::string_view::npos;
}
bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}
// Visible characters, blanks and the bytes of UTF-8 or Latin-1 text: no controls but the tab.
bool isFieldText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
    });
}
// Letter case is ignored. The sizes are compared first because strncasecmp reads up to a.size()
// bytes of both, and a view has no closing null.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
// Blank text gives an empty view, which digits then refuses as a Content-Length.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
// At most 15 digits are read, and 16^15 is 2^60, so value cannot overflow. A character that is no
// digit counts as 99 and fails in either base, and "a" counts as 10 and fails in base 10.
std::optional<uint64_t> digits(std::string_view text, int base) {
    if (text.empty() || text.size() > kMaxHexDigits) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : 99;
        if (digit >= base) return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return value;
}

RequestFrame refused(int status, std::string message) {
    RequestFrame frame;
    frame.state = RequestFrame::State::refused;
    frame.status = status;
    frame.message = std::move(message);
    return frame;
}

// Rounds down to whole units: 8192 gives "8 KiB".
std::string kibibytes(size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

// Why the request line is refused, status 0 when it is good.
RequestFrame checkRequestLine(std::string_view line) {
    constexpr std::array<std::string_view, 9> kMethods = {"GET",    "HEAD",    "POST",  "PUT",  "DELETE",
                                                         "OPTIONS", "PATCH", "TRACE", "CONNECT"};
    // The 2 is the line's CR LF, which `line` leaves out, so the longest line that passes here has
    // 8190 bytes.
    if (line.size() + 2 > kMaxLineBytes) return refused(414, "the request's address is too long");
    // Splitting at the first and last space leaves any extra space inside the target, where the
    // test for bytes above 0x20 refuses it: "GET /a b HTTP/1.1" has the target "/a b".
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    if (first == std::string_view::npos || first == last)
        return refused(400, "the request line is not METHOD TARGET HTTP/1.1");
    const std::string_view method = line.substr(0, first);
    const std::string_view target = line.substr(first + 1, last - first - 1);
    const std::string_view version = line.substr(last + 1);
    if (std::find(kMethods.begin(), kMethods.end(), method) == kMethods.end() || target.empty() ||
        !std::all_of(target.begin(), target.end(),
                     [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; }))
        return refused(400, "the request line is not METHOD TARGET HTTP/1.1");
    if (version == "HTTP/1.1" || version == "HTTP/1.0") return {};
    const auto digit = [&](size_t at) { return version[at] >= '0' && version[at] <= '9'; };
    // The size is tested before `digit` indexes the version. "HTTP/2.0" gets 505, while "HTTP/2"
    // is too short and gets 400.
    if (version.size() == 8 && version.substr(0, 5) == "HTTP/" && digit(5) && version[6] == '.' && digit(7))
        return refused(505, "only HTTP/1.0 and HTTP/1.1 are served");
    return refused(400, "the request line is not METHOD TARGET HTTP/1.1");
}

// The end of a chunked body starting at `at`, or why it is refused; partial while it is not
// all in.
RequestFrame frameChunks(std::string_view bytes, size_t at, size_t bodyBytes) {
    // Kept so that the cap counts the bytes as sent, size lines and line ends included.
    const size_t bodyStart = at;
    const RequestFrame tooLong = refused(413, "the request body is over " + kibibytes(bodyBytes));
    // With at = 0, the body "4" CR LF "abcd" CR LF "0" CR LF CR LF has lineEnd 1, data from 3 up
    // to 7 and its next size line at 9. The zero size there ends the body at 14.
    for (;;) {
        // The size line is judged as it arrives: hex digits, then perhaps ";" and extensions.
        const size_t lineEnd = bytes.find(kLineEnd, at);
        std::string_view line = bytes.substr(at, lineEnd == std::string_view::npos ? bytes.npos : lineEnd - at);
        // A CR at the very end may be the first half of a CR LF still on its way, so it is not
        // held against the line.
        if (lineEnd == std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxChunkLineBytes || line.find_first_of("\r\n") != std::string_view::npos)
            return refused(400, "a chunk's size line is malformed");
        const size_t semicolon = line.find(';');
        const std::string_view hex = line.substr(0, semicolon);
        // An empty size passes here while no digit has come yet, but not in front of a ";".
        const bool plainHex = hex.size() <= kMaxHexDigits &&
                              hex.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos &&
                              (semicolon == std::string_view::npos || (!hex.empty() && isFieldText(line.substr(semicolon))));
        if (!plainHex || (lineEnd != std::string_view::npos && hex.empty()))
            return refused(400, "a chunk's size is not plain hex digits");
        if (lineEnd == std::string_view::npos) return {};
        // The tests above have limited the digits and their count and refused an empty size, so
        // this holds a value.
        const std::optional<uint64_t> size = digits(hex, 16);
        // Tested by itself first, so that adding it to `at` cannot wrap around.
        if (*size > bodyBytes) return tooLong;
        at = lineEnd + kLineEnd.size();
        const size_t dataEnd = at + *size;
        if (dataEnd - bodyStart > bodyBytes) return tooLong;
        if (*size == 0) {
            // No trailers: the last chunk is followed by the empty line at once.
            const std::string_view rest = bytes.substr(at, 2);
            // Comparing with as much of CR LF as has arrived lets a missing second byte wait, yet
            // refuses a wrong first byte at once.
            if (rest != kLineEnd.substr(0, rest.size()))
                return refused(400, "trailers after a chunked body are refused");
            if (rest.size() < 2) return {};
            RequestFrame frame;
            frame.state = RequestFrame::State::complete;
            frame.end = at + 2;
            return frame;
        }
        // substr throws when its start is past the end, so min keeps it inside while the data is
        // still arriving. The view is then empty and the body partial.
        const std::string_view terminator = bytes.substr(std::min(dataEnd, bytes.size()), 2);
        if (terminator != kLineEnd.substr(0, terminator.size()))
            return refused(400, "a chunk's data is not followed by its line end");
        if (terminator.size() < 2) return {};
        at = dataEnd + 2;
    }
}

}  // namespace

RequestFrame frameRequest(std::string_view bytes, size_t headerBytes, size_t bodyBytes) {
    return frameRequest(bytes, headerBytes, bodyBytes, {}, 0);
}

RequestFrame frameRequest(std::string_view bytes, size_t headerBytes, size_t bodyBytes,
                          std::string_view largeBodyPath, size_t largeBodyBytes) {
    size_t begin = 0;
    while (bytes.substr(begin, 2) == kLineEnd) begin += 2;
    // A lone CR may be the first half of another empty line, so it is not judged yet.
    if (bytes.substr(begin).empty() || bytes.substr(begin) == "\r") {
        RequestFrame frame;
        frame.begin = begin;
        return frame;
    }
    const std::string_view request = bytes.substr(begin);
    const size_t headEnd = request.find("\r\n\r\n");
    // Until the blank line after the headers comes, headEnd is npos and head is all that has
    // arrived.
    const std::string_view head = request.substr(0, std::min(headEnd, request.size()));
    const size_t lineEnd = std::min(head.find(kLineEnd), head.size());
    // The request line is judged as soon as it is in, the rest as soon as the head is.
    if (lineEnd < head.size() || headEnd != std::string_view::npos) {
        RequestFrame line = checkRequestLine(head.substr(0, lineEnd));
        if (line.state == RequestFrame::State::refused) return line;
        // checkRequestLine has already found both spaces. "POST /a?b=1 HTTP/1.1" gives the path
        // "/a".
        const size_t target = head.find(' ') + 1;
        const std::string_view path = head.substr(target, head.find_first_of(" ?", target) - target);
        if (!largeBodyPath.empty() && path == largeBodyPath) bodyBytes = largeBodyBytes;
    } else if (head.size() + 2 > kMaxLineBytes) {
        return refused(414, "the request's address is too long");
    }
    if (head.size() + 4 > headerBytes)
        return refused(431, "the request's headers are over " + kibibytes(headerBytes));
    // The closing CR LF CR LF is looked at too, but the body is not, as its bytes may hold a bare
    // LF.
    const std::string_view seen = headEnd == std::string_view::npos ? head : request.substr(0, headEnd + 4);
    for (size_t at = 0; (at = seen.find('\n', at)) != std::string_view::npos; ++at)
        if (at == 0 || seen[at - 1] != '\r') return refused(400, "a line of the request ends without CR LF");
    RequestFrame frame;
    frame.begin = begin;
    if (headEnd == std::string_view::npos) return frame;
    // Stays true in a partial frame, which tells that only the body is still to come.
    frame.headersRead = true;

    // The headers: each "name: value", no folded lines; the framing of the body.
    std::optional<uint64_t> contentLength;
    int lengths = 0, encodings = 0;
    bool chunked = false;
    // Without headers lineEnd equals head.size(), and the loop does not run.
    for (size_t at = lineEnd + 2; at < head.size();) {
        const size_t end = std::min(head.find(kLineEnd, at), head.size());
        const std::string_view field = head.substr(at, end - at);
        at = end + 2;
        if (field.size() + 2 > kMaxLineBytes)
            return refused(431, "a header line is over " + kibibytes(kMaxLineBytes));
        // A folded line begins with a blank and "Host : x" has one before its colon, so isToken
        // refuses both. An empty value passes.
        const size_t colon = field.find(':');
        if (colon == std::string_view::npos || !isToken(field.substr(0, colon)) ||
            !isFieldText(field.substr(colon + 1)))
            return refused(400, "a header line is not NAME: VALUE");
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = trimmed(field.substr(colon + 1));
        if (sameText(name, "Content-Length")) {
            ++lengths;
            contentLength = digits(value, 10);
            if (!contentLength) return refused(400, "the request's Content-Length is not one number of bytes");
        } else if (sameText(name, "Transfer-Encoding")) {
            // Counted as well as read, because a second header overwrites what the first one set.
            ++encodings;
            chunked = sameText(value, "chunked");
        } else if (sameText(name, "Expect")) {
            frame.expectsContinue = sameText(value, "100-continue");
        }
    }
    if (encodings > 1 || (encodings == 1 && !chunked))
        return refused(501, "a request body is sent as it is or chunked, in no other Transfer-Encoding");
    // Two lengths, or a length beside chunked, would give the body two possible ends, and part of
    // one request could be read as the next.
    if (lengths > 1 || (lengths == 1 && chunked))
        return refused(400, "the request's Content-Length is not one number of bytes");
    // Refused on the header alone, before the body is waited for. It also keeps the sum for `end`
    // small.
    if (contentLength && *contentLength > bodyBytes)
        return refused(413, "the request body is over " + kibibytes(bodyBytes));

    // headEnd counts from the request's first byte, while the frame's offsets count from the start
    // of `bytes`, so begin is added.
    const size_t bodyStart = begin + headEnd + 4;
    if (chunked) {
        // frameChunks knows only the body, so its state and end are copied into the frame that
        // already holds begin and the header flags.
        RequestFrame chunks = frameChunks(bytes, bodyStart, bodyBytes);
        if (chunks.state == RequestFrame::State::refused) return chunks;
        frame.state = chunks.state;
        frame.end = chunks.end;
        return frame;
    }
    // With neither header the body is empty and the request ends with its head.
    const size_t end = bodyStart + contentLength.value_or(0);
    if (bytes.size() >= end) {
        frame.state = RequestFrame::State::complete;
        frame.end = end;
    }
    return frame;
}
