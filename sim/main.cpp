/*
 * Passes the arguments on; runSimProgram's result is the exit status.
 */
#include "sim/program.h"

int main(int argc, char** argv) { return runSimProgram(argc, argv); }
