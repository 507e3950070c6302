#include "cli/program.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>

#include "analysis/ddtable.h"
#include "cli/input.h"
#include "cli/options.h"
#include "cli/play.h"
#include "model/cards.h"
#include "tenace/solve.h"

namespace {

struct HandOption {
    Seat seat;
    char letter;
    const char* label;
};

// In the order the hands are asked for.
constexpr std::array<HandOption, 4> kHandOptions = {{
    {2, 's', "South"},
    {0, 'n', "North"},
    {1, 'e', "East"},
    {3, 'w', "West"},
}};

// The game of the deal under the contract asked for: trumps, then declarer; only then is an
// answer that names no strain or seat refused.
tenace::Game readContract(const OptionMap& options, const tenace::Deal& deal) {
    const int trumps = letterIndex(optionOrPrompt(options, 't', "Trumps"), kStrainLetters);
    const int declarer = letterIndex(optionOrPrompt(options, 'd', "Declarer"), kSeatLetters);
    if (trumps < 0 || declarer < 0) printUsageAndExit();
    return tenace::Game(deal, static_cast<tenace::Strain>(trumps), static_cast<tenace::Seat>(declarer),
                        kPlayTableBytes);
}

// The four hand texts as the library's deal; hands that make no deal end the program with the
// usage text. The console takes four hands in rank letters, as its usage says: not the
// library's wider reading, which also fills in a hand given as "-" and reads "10" as a ten.
tenace::Deal judgedDeal(const HandTexts& hands) {
    Deal strict;
    if (!enterHands(hands, strict).empty()) printUsageAndExit();
    return tenace::Deal::fromHands(hands[0], hands[1], hands[2], hands[3]);
}

// The table rows N, S, E, W, then the par line under the board number. The strain threads'
// tables together keep to the default budget of one table.
void runParAnalysis(const tenace::Deal& deal, int32_t board) {
    const tenace::Table table =
        tenace::solveTable(deal, {nullptr, tenace::kDefaultTableBytes / kStrainPoolThreads});
    std::cout << table.toString() << std::endl << tenace::par(table, board).line << std::endl;
}

}  // namespace

int letterIndex(const std::string& text, const char* table) {
    return text.empty() ? -1 : letterPosition(text[0], table);
}

std::optional<int32_t> readBoardNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Checked after every digit, so the magnitude stays far inside 64 bits.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

namespace {

// Options, hands, then the one analysis they choose.
void runFlow(int argc, const char* const* argv) {
    const OptionMap options = parseOptions(argc, argv);

    // All four hands are read before any is judged.
    HandTexts hands;
    for (const HandOption& hand : kHandOptions)
        hands[hand.seat] = optionOrPrompt(options, hand.letter, hand.label);

    const tenace::Deal dealt = judgedDeal(hands);

    if (options.contains('p')) {
        const auto board = readBoardNumber(optionOrPrompt(options, 'b', "Board Number"));
        if (!board) printUsageAndExit();
        runParAnalysis(dealt, *board);
    } else {
        tenace::Game game = readContract(options, dealt);
        if (options.contains('l'))
            runOpeningLeadAnalysis(game);
        else
            runInteractivePlay(game);
    }
}

// Reads standard input through a BoundedLineInput for its lifetime.
class InputBound {
  public:
    InputBound() : bounded_(std::cin.rdbuf(), kMaxInputLine), saved_(std::cin.rdbuf(&bounded_)) {}
    ~InputBound() { std::cin.rdbuf(saved_); }
    InputBound(const InputBound&) = delete;
    InputBound& operator=(const InputBound&) = delete;
    bool cut() const { return bounded_.cut(); }

  private:
    BoundedLineInput bounded_;
    std::streambuf* saved_;
};

int runFlowWithStatus(int argc, const char* const* argv) {
    const InputBound input;
    int status = 0;
    try {
        runFlow(argc, argv);
    } catch (const UsageExit& usage) {
        status = usage.status;
    }
    if (input.cut()) {
        // The prompts took the end of the input for empty answers; the line itself is refused.
        std::cerr << "tenace: an input line is longer than " << kMaxInputLine << " bytes"
                  << std::endl;
        status = 2;
    }
    return status;
}

}  // namespace

int runProgram(int argc, const char* const* argv) {
    int status = 0;
    try {
        status = runFlowWithStatus(argc, argv);
    } catch (const std::bad_alloc&) {
        // Unwinding has released the tables, so the message itself has memory to work with.
        std::cerr << "tenace: out of memory" << std::endl;
        status = 3;
    }
    // An analysis that could not be written is no success (a full disk, a closed output).
    std::cout.flush();
    if (!std::cout) {
        const int error = errno;
        std::cerr << "tenace: cannot write standard output";
        if (error != 0) std::cerr << ": " << std::strerror(error);
        std::cerr << std::endl;
        std::cout.clear();
        if (status == 0) status = 1;
    }
    return status;
}
