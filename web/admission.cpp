#include "web/admission.h"

#include <strings.h>

#include <algorithm>

#include "model/byte_count.h"

namespace {

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// An address as a Host header names it: IPv6 in brackets, IPv4 clients of an IPv6 socket as IPv4.
std::string hostName(std::string address) {
    if (address.rfind("::ffff:", 0) == 0 && address.find('.') != std::string::npos)
        return address.substr(7);
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// Whether the Host header names this server: one of the names, then the port, which may be left
// out only when it is 80.
bool namesThisServer(const std::string& host, const std::string& listenHost,
                     const httplib::Request& request) {
    const size_t close = host.rfind(']');
    const size_t colon = host.rfind(':');
    const bool hasPort = colon != std::string::npos && (close == std::string::npos || colon > close);
    const std::string name = hasPort ? host.substr(0, colon) : host;
    const std::string port = std::to_string(request.local_port);
    if (hasPort ? host.substr(colon + 1) != port : request.local_port != 80) return false;
    return sameText(name, "localhost") || sameText(name, hostName(listenHost)) ||
           sameText(name, hostName(request.local_addr));
}

// The media type of a Content-Type value, without its parameters and blanks.
std::string mediaType(const std::string& value) {
    std::string type = value.substr(0, value.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](char c) { return c == ' ' || c == '\t'; }),
               type.end());
    return type;
}

}  // namespace

Refusal admitRequest(const httplib::Request& request, const std::string& listenHost,
                     size_t maxBodyBytes) {
    const auto once = [&](const char* name) { return request.get_header_value_count(name) <= 1; };
    const std::string host = request.get_header_value("Host");
    if (!once("Host") || !namesThisServer(host, listenHost, request))
        return {421, "this server answers only requests for localhost:" +
                         std::to_string(request.local_port) + " or its own address"};
    if (!once("Origin") ||
        (request.has_header("Origin") && !sameText(request.get_header_value("Origin"), "http://" + host)))
        return {403, "requests from another site's page are refused"};
    if (request.method != "POST") return {};
    if (!once("Content-Type") || !sameText(mediaType(request.get_header_value("Content-Type")),
                                            "application/json"))
        return {415, "the request body must be sent as Content-Type: application/json"};
    if (request.has_header("Content-Encoding") &&
        !sameText(request.get_header_value("Content-Encoding"), "identity"))
        return {415, "compressed request bodies are refused: send it without Content-Encoding"};
    const bool chunked = request.has_header("Transfer-Encoding");
    if (chunked && (!once("Transfer-Encoding") ||
                    !sameText(request.get_header_value("Transfer-Encoding"), "chunked")))
        return {501, "a request body is sent as it is or chunked, in no other Transfer-Encoding"};
    if (request.has_header("Content-Length")) {
        const std::optional<uint64_t> length = readWholeNumber(request.get_header_value("Content-Length"));
        if (chunked || !once("Content-Length") || !length)
            return {400, "the request's Content-Length is not one number of bytes"};
        if (*length > maxBodyBytes)
            return {413, "the request body is over " + std::to_string(maxBodyBytes / 1024) + " KiB"};
    }
    return {};
}
