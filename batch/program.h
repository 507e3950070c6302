// tenace-batch's command line: options parsed, then the batch run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Runs tenace-batch on its arguments (the program's name first); returns the exit status: 0
// when every record was analysed, 1 when any failed, 2 for bad usage.
int runBatchProgram(int argc, const char* const* argv);

// A byte count: decimal digits, then optionally K, M or G (powers of 1024, either case).
// Empty when the text is none, or the count does not fit 64 bits.
std::optional<uint64_t> readByteCount(const std::string& text);

// The default byte budget of each table: a quarter of the machine's memory shared by the
// threads, at most the solver's own default.
uint64_t defaultTableBytes(int threads);
