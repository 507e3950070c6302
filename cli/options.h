// Options and prompts.
#pragma once

#include <map>
#include <string>

#include "model/notation.h"

using OptionMap = std::map<char, std::string>;

// The option map of the arguments after the program's name; a malformed argument ends the
// program with the usage text.
OptionMap parseOptions(int argc, const char* const* argv);

// Thrown once the usage text is written; runProgram answers it by returning `status`, so the
// whole flow also runs inside a process that goes on afterwards (tests, fuzzing).
struct UsageExit {
    int status;
};

// Writes the usage text to standard output and ends the program with status 2 (by UsageExit).
[[noreturn]] void printUsageAndExit();

// The option's value if the map holds the letter; else the word typed at the prompt
// "<label>: ", empty once standard input has ended.
std::string optionOrPrompt(const OptionMap& map, char letter, const std::string& label);
