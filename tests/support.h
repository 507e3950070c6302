// Shared by the tests: running the real executable, and reading the deal files in tests/data.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli/options.h"
#include "model/cards.h"

namespace testing_support {

struct RunResult {
    std::string output;  // everything written to standard output
    int status = -1;     // exit status, or -1 when the process did not exit normally
};

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs tenace with `args` (each passed as one argument) and `input` on standard input.
inline RunResult runTenace(const std::vector<std::string>& args, const std::string& input) {
    char inputPath[] = "/tmp/tenace_test_in_XXXXXX";
    const int fd = mkstemp(inputPath);
    if (fd < 0) return {};
    if (write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        close(fd);
        unlink(inputPath);
        return {};
    }
    close(fd);
    std::string command = shellQuote(TENACE_EXECUTABLE);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    command += " < " + std::string(inputPath);
    RunResult result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
        const int raw = pclose(pipe);
        if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    }
    unlink(inputPath);
    return result;
}

// The lines of a file in tests/data that are not comments.
inline std::vector<std::string> dataLines(const std::string& file) {
    std::ifstream in(std::string(TENACE_TEST_DATA) + "/" + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

inline std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// A deal from four hand texts in the order North, East, South, West.
inline Deal dealFromHands(const std::string& north, const std::string& east,
                          const std::string& south, const std::string& west) {
    Deal deal;
    deal.holder.fill(kNoSeat);
    const std::string hands[4] = {north, east, south, west};
    for (Seat seat = 0; seat < 4; ++seat)
        for (Card card : parseHand(hands[seat])) deal.holder[card] = seat;
    return deal;
}

}  // namespace testing_support
