// The batch run: records read, solved strain by strain on the library's TableJobs threads,
// and written in input order as soon as each and all before it are done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/formats.h"

struct BatchSettings {
    OutputFormat format = OutputFormat::text;
    int threads = 1;
    uint64_t tableBytes = 0;  // the byte budget of each transposition table
    bool progress = false;    // a progress line on standard error
    bool review = false;      // each record's play reviewed as well
    int outputFd = 1;         // where the records go: standard output
    ResultParts parts = ResultParts::all;
    // A PBN game keeps the result tags it holds as read, and only those it lacks are added; one
    // with a [DoubleDummyTricks] is not solved, but takes its table from it (in every format).
    bool keepExisting = false;
};

// Deals being solved at once. The records read and not yet written (copies of a deal wait in
// the window for its solve) are at most kRecordsPerDeal times as many, and hold at most
// kWindowBytes of game lines: memory stays bounded, whatever the input's size.
int dealWindow(int threads);
inline constexpr size_t kRecordsPerDeal = 16;
inline constexpr size_t kWindowBytes = size_t{64} << 20;

// The distinct deals whose tables a run keeps, so that a deal read again is not solved again.
inline constexpr size_t kRememberedDeals = size_t{1} << 14;

// Analyses every record of the inputs (file names; "-" is standard input) in order and writes
// each to the output (standard output unless the settings say otherwise) whole, with one write;
// a record that is no deal gets one message on standard error ("tenace-batch: FILE:LINE:
// reason"). Each distinct deal is solved once. Returns 0 when every record was a deal, 1 when
// any was not or an input could not be read. When the reader of the output has gone (a closed
// pipe), the process ends quietly with that status; any other failed write ends it with a
// message and status 1. A solve out of memory fails its record; any other failure of a solve
// ends the process with a message and status 1. On SIGINT, once the records done are written,
// it ends by that signal.
int runBatch(const std::vector<std::string>& inputs, const BatchSettings& settings);
