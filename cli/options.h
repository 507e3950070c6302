// Options, prompts and the hand and card notations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/cards.h"

using OptionMap = std::map<char, std::string>;
using CardList = std::vector<Card>;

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

// The position of the letter, upper-cased (only a to z change), in `table`; -1 when absent.
int letterPosition(char letter, const char* table);

// The cards a hand text names, spades first, groups separated by '.', in the order named.
// A character that is neither '.' nor a rank letter, a '.' after the third, and every rank
// letter after the third '.' each give the entry -1.
CardList parseHand(const std::string& text);

// The card a token names (suit letter, then rank letter; later characters ignored), or -1.
Card parseCardToken(const std::string& token);
