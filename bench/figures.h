// Clocks, memory and spreads of per-deal values, for the benchmark's reports.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

double cpuSeconds();
double wallSeconds();
long peakResidentKiB();

// The value at fraction q of the sorted values (nearest rank).
template <typename T>
T quantile(std::vector<T> values, double q) {
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(q * (values.size() - 1) + 0.5);
    return values[rank];
}

// One line: the median, 90th percentile and maximum of the values times `scale`, in `unit`.
void printSpread(const char* name, const std::vector<double>& values, double scale,
                 const char* unit);
