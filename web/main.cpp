/*
 * Runs the web server and returns its result as the exit status.
 */
#include "web/server.h"

int main(int argc, char** argv) { return runWebServer(argc, argv); }
