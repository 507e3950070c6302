// tenace-batch's command line: options parsed, then the batch run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/byte_count.h"

// Runs tenace-batch on its arguments (the program's name first); returns the exit status: 0
// when every record was analysed, 1 when any failed, 2 for bad usage.
int runBatchProgram(int argc, const char* const* argv);

// The default byte budget of each table: a quarter of the machine's memory shared by the
// threads, at most the solver's own default.
uint64_t defaultTableBytes(int threads);
