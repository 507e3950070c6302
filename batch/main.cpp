#include "batch/program.h"

int main(int argc, char** argv) { return runBatchProgram(argc, argv); }
