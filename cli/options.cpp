/*
 * Collects one-letter options from the command line and prompts on standard input for values not
 * given there.
 */
#include "cli/options.h"

#include <iostream>
#include <string_view>

OptionMap parseOptions(int argc, const char* const* argv) {
    OptionMap map;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() < 2 || arg[0] != '-') printUsageAndExit();
        // The value is joined to its letter: "-dN" stores "N" under 'd', and a bare "-p" stores an
        // empty string. A repeated letter keeps its last value.
        map[arg[1]] = std::string(arg.substr(2));
    }
    return map;
}

void printUsageAndExit() {
    static constexpr const char* kUsageLines[] = {
        "tenace: double-dummy bridge solver",
        "Command line options:",
        "\tSpecify hands via -n, -e, -s, -w",
        "\tSpecify declarer via -d",
        "\tSpecify trumpsuit via -t",
        "\tSpecify board number via -b",
        "\tSpecify a par analysis via -p",
        "\tSpecify an opening-lead analysis via -l",
        "Any missing information will be requested",
    };
    for (const char* line : kUsageLines) std::cout << line << std::endl;
    throw UsageExit{2};
}

std::string optionOrPrompt(const OptionMap& map, char letter, const std::string& label) {
    // An option given with an empty value counts as given, so no prompt appears.
    if (const auto found = map.find(letter); found != map.end()) return found->second;
    std::cout << label << ": " << std::flush;
    std::string word;
    std::cin >> word;  // leaves the word empty once input has ended
    return word;
}
