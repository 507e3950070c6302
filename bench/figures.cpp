/*
 * Reads the process's clocks and peak memory, and prints a spread line from quantiles.
 */
#include "bench/figures.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>

// Counts the CPU time of all the process's threads together, so only differences between two calls
// are useful.
double cpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long peakResidentKiB() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// `values` must not be empty: the quantiles and the maximum each read an element.
void printSpread(const char* name, const std::vector<double>& values, double scale,
                 const char* unit) {
    std::printf("%-22s median %10.3f  p90 %10.3f  max %10.3f %s\n", name,
                quantile(values, 0.5) * scale, quantile(values, 0.9) * scale,
                *std::max_element(values.begin(), values.end()) * scale, unit);
}
