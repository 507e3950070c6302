// Counts as command-line options and headers write them: 8080, 512M, 2G.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A byte count: decimal digits, then optionally K, M or G (powers of 1024, either case).
// Empty when the text is none, or the count does not fit 64 bits.
std::optional<uint64_t> readByteCount(const std::string& text);

// A whole number: decimal digits only. Empty when the text is none, or does not fit 64 bits.
std::optional<uint64_t> readWholeNumber(const std::string& text);
