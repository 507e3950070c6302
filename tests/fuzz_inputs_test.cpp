// The fuzz target's reading of its bytes, and its inputs (the seed corpus and the inputs kept
// from fuzzing) run in this process one after another exactly as the real executable runs them.
#include <gtest/gtest.h>

#include "fuzz/program_run.h"
#include "support.h"

namespace {

using program_run::ProgramRun;
using program_run::splitRun;

TEST(SplitRun, FirstLineArgumentsRestInput) {
    struct Case {
        std::string bytes;
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"\n", {}, ""},
        {"-p", {"-p"}, ""},
        {"-p -b1\nS N\nrestart\n", {"-p", "-b1"}, "S N\nrestart\n"},
        {"-p  -b1 \n", {"-p", "", "-b1", ""}, ""},
        {" \n\n", {"", ""}, "\n"},
        {"\nx\n", {}, "x\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = splitRun(c.bytes);
        EXPECT_EQ(run.args, c.args) << testing::PrintToString(c.bytes);
        EXPECT_EQ(run.input, c.input) << testing::PrintToString(c.bytes);
    }
}

TEST(FuzzInputs, RunInProcessAsTheExecutableRunsThem) {
    const auto files = testing_support::fuzzInputFiles({"corpus", "regressions"});
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        const ProgramRun run = splitRun(testing_support::fileBytes(file));
        std::stringbuf output;
        const int status = program_run::runInProcess(run, &output);
        const auto expected = testing_support::runTenace(run.args, run.input);
        EXPECT_EQ(output.str(), expected.output) << file;
        EXPECT_EQ(status, expected.status) << file;
    }
}

}  // namespace
