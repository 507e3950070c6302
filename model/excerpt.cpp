/*
 * Turns arbitrary bytes into short printable ASCII; both public functions share one loop and
 * differ in length limit and backslash handling.
 */
#include "model/excerpt.h"

namespace {

std::string shown(std::string_view text, size_t limit, bool escapeBackslash) {
    std::string result;
    for (const char c : text) {
        // Tested before each byte, so an escape is never split: 39 characters plus \x1b end at 43.
        if (result.size() >= limit) return result + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\' && escapeBackslash) {
            result += "\\\\";
        } else if (byte < 0x20 || byte > 0x7E) {
            constexpr const char* kDigits = "0123456789abcdef";
            result += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

std::string excerpt(std::string_view text, size_t limit) { return shown(text, limit, true); }

std::string messageText(std::string_view message) { return shown(message, 300, false); }
