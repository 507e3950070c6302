// Shared by the tests of tenace-batch: running it with its standard input and error captured,
// and the quick deals of tests/data/tables.txt as its input.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "par_e2e.h"
#include "support.h"

namespace batch_support {

// A file of the given text under /tmp, removed with the object.
class TempFile {
  public:
    explicit TempFile(const std::string& text, const std::string& suffix = "") {
        std::string pattern = "/tmp/tenace_batch_test_XXXXXX" + suffix;
        const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd >= 0) {
            path_ = pattern;
            close(fd);
            std::ofstream(path_, std::ios::binary) << text;
        }
    }
    ~TempFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return path_; }
    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

  private:
    std::string path_;
};

struct BatchRun {
    std::string output;  // standard output
    std::string errors;  // standard error
    int status = -1;     // exit status, or -1 when the process did not exit normally
};

// The shell command that runs tenace-batch with `args`, each passed as one argument.
inline std::string batchCommand(const std::vector<std::string>& args) {
    std::string command = testing_support::shellQuote(TENACE_BATCH_EXECUTABLE);
    for (const auto& arg : args) command += " " + testing_support::shellQuote(arg);
    return command;
}

// Runs a shell command with `input` on its standard input, capturing output and errors.
inline BatchRun runCommand(const std::string& command, const std::string& input) {
    const TempFile in(input);
    const TempFile errors("");
    const testing_support::RunResult run = testing_support::runShell(
        command + " < " + in.path() + " 2> " + errors.path());
    return {run.output, errors.text(), run.status};
}

inline BatchRun runBatch(const std::vector<std::string>& args, const std::string& input = "") {
    return runCommand(batchCommand(args), input);
}

// A deal of tables.txt: its line (0-based among the deal lines) and exact tricks.
struct KnownDeal {
    size_t index;
    par_e2e::TableDeal deal;
};

// Deals of tables.txt that solve in a fraction of a second each.
inline std::vector<KnownDeal> quickDeals() {
    const std::vector<std::string> lines = testing_support::dataLines("tables.txt");
    std::vector<KnownDeal> deals;
    for (const size_t index : {0, 4, 14, 30, 55, 60})
        deals.push_back({index, par_e2e::tableDeal(lines.at(index))});
    return deals;
}

// The deal line "N E S W board" of a known deal.
inline std::string dealLine(const par_e2e::TableDeal& deal, int32_t board) {
    return deal.hands[0] + " " + deal.hands[1] + " " + deal.hands[2] + " " + deal.hands[3] + " " +
           std::to_string(board) + "\n";
}

}  // namespace batch_support
