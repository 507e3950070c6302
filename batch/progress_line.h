// The progress line on standard error, redrawn in place: deals done (of how many, when known),
// the rate and the time left. The tools show it only when standard error is a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

class ProgressLine {
  public:
    ProgressLine(bool shown, std::optional<uint64_t> total) : shown_(shown), total_(total) {}

    void setTotal(uint64_t total) { total_ = total; }
    void draw(uint64_t done);
    // Clears the line, so that a message or the shell's prompt starts at the left.
    void clear();

  private:
    using Clock = std::chrono::steady_clock;

    bool shown_;
    std::optional<uint64_t> total_;
    Clock::time_point start_ = Clock::now();
    bool drawn_ = false;
};
