// libFuzzer target: every input is one run of the program (arguments and standard input, see
// program_run.h), run in process with a node budget on each solver call.
#include <cstdint>
#include <cstdlib>

#include "fuzz/program_run.h"
#include "solver/search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto run = program_run::splitRun({reinterpret_cast<const char*>(data), size});
    std::stringbuf output;
    try {
        // Under the sanitizers a failed allocation is reported by the sanitizer itself, so the
        // only statuses left are a finished analysis and the usage text.
        const int status = program_run::runInProcess(run, &output);
        if (status != 0 && status != 2) std::abort();
    } catch (const SearchLimitReached&) {
        // A search past the budget: cut short by design.
    }
    return 0;
}
