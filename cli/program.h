// The program's entry: options, the four hands, the choice of analysis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Runs the program on its arguments (the program's name first); returns the exit status: 0
// after an analysis, 2 after the usage text (also when an input line is longer than
// kMaxInputLine, with a message on standard error), 3 after "tenace: out of memory" on standard
// error when an allocation failed, 1 after "tenace: cannot write standard output" when the
// output could not be written and no other status applies.
int runProgram(int argc, const char* const* argv);

// The position in `table` of the text's first character, upper-cased; -1 when the text is
// empty or that character is not in the table.
int letterIndex(const std::string& text, const char* table);

// The decimal value of a board-number text: leading white space skipped, an optional sign,
// then the digits up to the first other character (none gives 0). Empty when the value lies
// outside the signed 32-bit range.
std::optional<int32_t> readBoardNumber(const std::string& text);
