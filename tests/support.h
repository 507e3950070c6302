// Shared by the tests: running the real executable, capturing what a display callback writes,
// and reading the deal files in tests/data.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "data_files.h"
#include "model/cards.h"
#include "model/notation.h"
#include "solver/driver.h"

namespace testing_support {

struct RunResult {
    std::string output;  // everything the command wrote to the pipe
    int status = -1;     // exit status, or -1 when the process did not exit normally
};

// Runs a shell command; its standard output is the result's output.
inline RunResult runShell(const std::string& command) {
    RunResult result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
        const int raw = pclose(pipe);
        if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    }
    return result;
}

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The shell command that runs tenace with `args`, each passed as one argument.
inline std::string tenaceCommand(const std::vector<std::string>& args) {
    std::string command = shellQuote(TENACE_EXECUTABLE);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    return command;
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
    const RunResult result = runShell(tenaceCommand(args) + " < " + std::string(inputPath));
    unlink(inputPath);
    return result;
}

// The name of a search mode in test names.
inline std::string searchModeName(SearchMode mode) {
    return mode == SearchMode::reference ? "Reference" : "Accelerated";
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

// The files in the given folders of fuzz/ (a folder that does not exist holds none), sorted.
inline std::vector<std::filesystem::path> fuzzInputFiles(std::initializer_list<const char*> folders) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : folders) {
        const std::filesystem::path path = std::filesystem::path(TENACE_FUZZ_DIR) / folder;
        if (!std::filesystem::is_directory(path)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace testing_support
