// tenace-sim's command line: the subcommands contracts, leads and merge.
#pragma once

// Runs tenace-sim on its arguments (the program's name first); returns the exit status: 0 when
// the run was made, 1 when its input failed (no deal found, a report that does not merge), 2
// for bad usage. Ctrl-C ends a run with the results of the deals solved so far written, then
// ends the process by the signal.
int runSimProgram(int argc, const char* const* argv);
