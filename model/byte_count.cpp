/*
 * Reads unsigned decimal counts with std::from_chars, which takes no leading space or sign, and
 * gives an empty optional for text it can't use whole.
 */
#include "model/byte_count.h"

#include <cctype>
#include <charconv>
#include <string_view>

std::optional<uint64_t> readByteCount(const std::string& text) {
    uint64_t count = 0;
    const char* const end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, count);
    if (error != std::errc{} || rest == text.data()) return std::nullopt;
    if (rest == end) return count;
    if (rest + 1 != end) return std::nullopt;
    const auto unit = std::string_view("KMG").find(static_cast<char>(std::toupper(*rest)));
    if (unit == std::string_view::npos) return std::nullopt;
    // K, M and G sit at 0, 1 and 2, giving shifts of 10, 20 and 30.
    const int shift = 10 * static_cast<int>(unit + 1);
    // Tested before shifting, which would silently drop high bits: 17179869183G fits, one more
    // does not.
    if (count > (UINT64_MAX >> shift)) return std::nullopt;
    return count << shift;
}

std::optional<uint64_t> readWholeNumber(const std::string& text) {
    uint64_t count = 0;
    const char* const end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, count);
    if (error != std::errc{} || rest == text.data() || rest != end) return std::nullopt;
    return count;
}
