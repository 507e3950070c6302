// Standard input with a bound on the length of a line: an answer to a prompt, however long its
// line, never holds more than the bound in memory.
#pragma once

#include <cstddef>
#include <streambuf>

// The longest input line read; past it the input ends for every reader, and the run is refused.
inline constexpr size_t kMaxInputLine = size_t{1} << 16;

// Passes the bytes of `source` through until a line grows past `limit` bytes; from there on it
// gives the end of the input and reports that it was cut.
class BoundedLineInput : public std::streambuf {
  public:
    BoundedLineInput(std::streambuf* source, size_t limit) : source_(source), limit_(limit) {}
    bool cut() const { return cut_; }

  protected:
    int_type underflow() override;
    int_type uflow() override;

  private:
    std::streambuf* source_;
    size_t limit_;
    size_t column_ = 0;  // bytes read since the last line end
    bool cut_ = false;
};
