// The batch run: records read, solved strain by strain on a pool of threads, and written in
// input order as soon as each and all before it are done.
#pragma once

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
};

// Deals in flight at once: read and not yet written. Memory stays bounded by this window,
// whatever the input's size.
int dealWindow(int threads);

// Analyses every record of the inputs (file names; "-" is standard input) in order and writes
// each to the output (standard output unless the settings say otherwise) whole, with one write; a record that is no deal gets one message on
// standard error ("tenace-batch: FILE:LINE: reason"). Returns 0 when every record was a deal,
// 1 when any was not or an input could not be read. When the output is closed, the
// process ends quietly with that status; on SIGINT, once the records done are written, it ends
// by that signal.
int runBatch(const std::vector<std::string>& inputs, const BatchSettings& settings);
