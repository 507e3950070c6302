// A failed allocation ends the program with one line on standard error and status 3, whichever
// analysis was running: the real executable runs under an address-space limit that the search
// of a hard deal outgrows within a second.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support.h"

namespace {

using testing_support::dataLines;
using testing_support::shellQuote;
using testing_support::words;

constexpr int kAddressSpaceKiB = 16 * 1024;

struct ErrorResult {
    std::string errors;  // everything written to standard error
    int status = -1;
};

ErrorResult runUnderMemoryLimit(const std::vector<std::string>& args) {
    std::string command = "ulimit -v " + std::to_string(kAddressSpaceKiB) + " && exec " +
                          shellQuote(TENACE_EXECUTABLE);
    for (const std::string& arg : args) command += " " + shellQuote(arg);
    command += " 2>&1 >/dev/null </dev/null";
    ErrorResult result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.errors.append(buffer, n);
        const int raw = pclose(pipe);
        if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    }
    return result;
}

TEST(OutOfMemory, EveryAnalysisEndsWithOneLineAndStatusThree) {
#ifdef TENACE_SANITIZE
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit, and "
                    "reports a failed allocation itself instead of throwing";
#endif
    const std::vector<std::string> hands = words(dataLines("hard.txt")[0]);
    const std::vector<std::string> handArgs = {"-n" + hands[0], "-e" + hands[1], "-s" + hands[2],
                                               "-w" + hands[3]};
    const std::vector<std::vector<std::string>> analyses = {{"-p", "-b1"}, {"-l", "-tN", "-dS"},
                                                            {"-tN", "-dS"}};
    for (std::vector<std::string> args : analyses) {
        args.insert(args.end(), handArgs.begin(), handArgs.end());
        const ErrorResult result = runUnderMemoryLimit(args);
        EXPECT_EQ(result.errors, "tenace: out of memory\n") << testing::PrintToString(args);
        EXPECT_EQ(result.status, 3) << testing::PrintToString(args);
    }
}

}  // namespace
