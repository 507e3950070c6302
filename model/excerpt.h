// Text from an input as it may stand in a message: safe on a terminal and short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every byte outside printable ASCII as \xNN and a backslash as \\, so that no control byte
// (a terminal's escape sequence) reaches the message; cut after `limit` characters, with "..."
// after the cut.
std::string excerpt(std::string_view text, size_t limit = 40);

// A whole message as it is shown, whoever built it: bytes outside printable ASCII as \xNN
// (backslashes stay, so that excerpts in it read as they are), cut after 300 characters.
std::string messageText(std::string_view message);
