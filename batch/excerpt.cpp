#include "batch/excerpt.h"

std::string excerpt(std::string_view text, size_t limit) {
    std::string shown;
    for (const char c : text) {
        if (shown.size() >= limit) return shown + "...";
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte < 0x20 || byte > 0x7E) {
            constexpr const char* kDigits = "0123456789abcdef";
            shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
        } else {
            shown += c;
        }
    }
    return shown;
}
