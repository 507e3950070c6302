// A failed allocation ends the program with one line on standard error and status 3, whichever
// analysis was running: the real executable runs under an address-space limit that the search
// of a hard deal outgrows within a second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace {

using testing_support::dataLines;
using testing_support::words;

constexpr int kAddressSpaceKiB = 16 * 1024;

// Runs tenace under the limit; the result's output is what it wrote to standard error.
testing_support::RunResult runUnderMemoryLimit(const std::vector<std::string>& args) {
    return testing_support::runShell("ulimit -v " + std::to_string(kAddressSpaceKiB) +
                                     " && exec " + testing_support::tenaceCommand(args) +
                                     " 2>&1 >/dev/null </dev/null");
}

TEST(OutOfMemory, EveryAnalysisEndsWithOneLineAndStatusThree) {
#ifdef TENACE_SANITIZE
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit, and "
                    "reports a failed allocation itself instead of throwing";
#endif
    // The largest real deal of the file: each analysis of it outgrows the limit.
    const std::vector<std::string> hands = words(dataLines("hard.txt")[15]);
    const std::vector<std::string> handArgs = {"-n" + hands[0], "-e" + hands[1], "-s" + hands[2],
                                               "-w" + hands[3]};
    const std::vector<std::vector<std::string>> analyses = {{"-p", "-b1"}, {"-l", "-tN", "-dS"},
                                                            {"-tN", "-dS"}};
    for (std::vector<std::string> args : analyses) {
        args.insert(args.end(), handArgs.begin(), handArgs.end());
        const testing_support::RunResult result = runUnderMemoryLimit(args);
        EXPECT_EQ(result.output, "tenace: out of memory\n") << testing::PrintToString(args);
        EXPECT_EQ(result.status, 3) << testing::PrintToString(args);
    }
}

}  // namespace
