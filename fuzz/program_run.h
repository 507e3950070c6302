// One run of the program made from a byte string, and running it inside this process: shared by
// the fuzz target and the test that replays the inputs kept from fuzzing.
#pragma once

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/program.h"

namespace program_run {

struct ProgramRun {
    std::vector<std::string> args;  // after the program's name
    std::string input;              // standard input
};

// The first line, split at every blank (so two blanks in a row give an empty argument), is the
// argument list; an empty first line gives none. Everything after the first line end is
// standard input.
inline ProgramRun splitRun(std::string_view bytes) {
    ProgramRun run;
    const size_t lineEnd = std::min(bytes.find('\n'), bytes.size());
    const std::string_view line = bytes.substr(0, lineEnd);
    if (lineEnd < bytes.size()) run.input = bytes.substr(lineEnd + 1);
    for (size_t start = 0; !line.empty() && start <= line.size();) {
        const size_t blank = std::min(line.find(' ', start), line.size());
        run.args.emplace_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    return run;
}

// Points std::cin and std::cout at other buffers for its lifetime, whether the run ends
// normally or by an exception; setting a buffer also clears the stream's state (end of input).
class StreamRedirect {
  public:
    StreamRedirect(std::streambuf* in, std::streambuf* out)
        : oldIn_(std::cin.rdbuf(in)), oldOut_(std::cout.rdbuf(out)) {}
    ~StreamRedirect() {
        std::cin.rdbuf(oldIn_);
        std::cout.rdbuf(oldOut_);
    }
    StreamRedirect(const StreamRedirect&) = delete;
    StreamRedirect& operator=(const StreamRedirect&) = delete;

  private:
    std::streambuf* oldIn_;
    std::streambuf* oldOut_;
};

// runProgram on the run, standard output going to `output`; returns the exit status. Exceptions
// that runProgram lets through (the fuzz build's SearchLimitReached) pass on to the caller.
inline int runInProcess(const ProgramRun& run, std::streambuf* output) {
    std::vector<const char*> argv = {"tenace"};
    for (const std::string& arg : run.args) argv.push_back(arg.c_str());
    std::istringstream input(run.input);
    const StreamRedirect redirect(input.rdbuf(), output);
    return runProgram(static_cast<int>(argv.size()), argv.data());
}

}  // namespace program_run
