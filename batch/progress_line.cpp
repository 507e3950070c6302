/*
 * Rewrites one terminal line by starting each drawing with a carriage return, and remembers
 * whether anything is on screen so that clearing an undrawn line writes nothing.
 */
#include "batch/progress_line.h"

#include <cstdio>

void ProgressLine::draw(uint64_t done) {
    if (!shown_) return;
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    // The average since construction, not the current speed; 0 before any time has passed.
    const double rate = seconds > 0 ? done / seconds : 0;
    char line[160];
    int length;
    if (total_) {
        length = std::snprintf(line, sizeof line, "\r%llu of %llu deals, %.1f deals/s",
                               static_cast<unsigned long long>(done),
                               static_cast<unsigned long long>(*total_), rate);
        if (rate > 0 && done < *total_) {
            // Seconds left: 900 deals to go at 0.25 a second give 3600, shown as 1:00:00.
            const auto left = static_cast<long long>((*total_ - done) / rate);
            length += std::snprintf(line + length, sizeof line - length,
                                    ", %lld:%02lld:%02lld left", left / 3600,
                                    left / 60 % 60, left % 60);
        }
    } else {
        length = std::snprintf(line, sizeof line, "\r%llu deals, %.1f deals/s",
                               static_cast<unsigned long long>(done), rate);
    }
    std::fputs(line, stderr);
    // Erases to the end of the line, where a longer earlier drawing would otherwise leave its
    // tail.
    std::fputs("\033[K", stderr);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}
