// The lines of one input, read with a bound on their length: a UTF-8 byte-order mark at the
// start is skipped, lines may end in LF, CRLF or CR alone, and a failed read is told apart from
// the end of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>

// The longest line read, without its line end; a line past it ends the reading of its input.
inline constexpr size_t kMaxLineBytes = size_t{1} << 20;

// An input file descriptor as a stream buffer whose failed read throws std::system_error, so
// that a read error is never taken for the end of the input.
class FdReadBuffer : public std::streambuf {
  public:
    explicit FdReadBuffer(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override;

  private:
    int fd_;
    char buffer_[1 << 16];
};

class LineReader {
  public:
    enum class Status { line, end, tooLong, readError };

    // Reads from `input`. A read error is a std::system_error (or any std::exception) thrown
    // by the buffer; std::filebuf throws one too.
    explicit LineReader(std::streambuf* input) : input_(input) {}

    // The next line, without its line end, into `line`. After anything but `line` nothing more
    // is read.
    Status next(std::string& line);

    // The input's line end, as its first line ends: "\n", "\r\n" or "\r"; "\n" until then.
    const std::string& lineEnd() const { return lineEnd_; }
    // Whether the input starts with a byte-order mark (known once a line has been read).
    bool byteOrderMark() const { return byteOrderMark_; }
    // Whether the last line read ended in a line end, not at the end of the input.
    bool lineEnded() const { return lineEnded_; }
    // Why the input could not be read, after Status::readError.
    const std::string& error() const { return error_; }

  private:
    enum class Convention { unknown, lf, crlf, cr };

    int take();  // the next byte, or -1 at the end
    int peek();
    Status read(std::string& line);

    std::streambuf* input_;
    std::string replay_;  // bytes taken from the input that are read again first
    bool started_ = false;
    bool finished_ = false;
    Convention convention_ = Convention::unknown;
    std::string lineEnd_ = "\n";
    int pendingBlankLines_ = 0;  // blank lines already read, in a file of CR line ends
    std::string error_;
    bool byteOrderMark_ = false;
    bool lineEnded_ = true;
};
