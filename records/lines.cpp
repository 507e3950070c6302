/*
 * Turns a byte stream into lines, whichever line end it uses. LineReader::next wraps read, which
 * pulls single bytes through take and peek; both serve replay_ before the stream buffer, so bytes
 * put back come out in order. The first line end met fixes convention_, and later bytes are judged
 * by it. FdReadBuffer can supply the bytes, its exception on a failed read becoming a status in
 * next.
 */
#include "records/lines.h"

#include <cerrno>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

FdReadBuffer::int_type FdReadBuffer::underflow() {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        // A signal that interrupts the read before any byte arrives is no failure, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category());
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        // The conversion keeps a byte 0xFF apart from eof.
        return traits_type::to_int_type(buffer_[0]);
    }
}

int LineReader::take() {
    if (!replay_.empty()) {
        const auto byte = static_cast<unsigned char>(replay_.front());
        replay_.erase(0, 1);
        return byte;
    }
    const auto byte = input_->sbumpc();
    return byte == std::streambuf::traits_type::eof() ? -1 : byte;
}

int LineReader::peek() {
    if (!replay_.empty()) return static_cast<unsigned char>(replay_.front());
    const auto byte = input_->sgetc();
    return byte == std::streambuf::traits_type::eof() ? -1 : byte;
}

LineReader::Status LineReader::next(std::string& line) {
    line.clear();
    if (finished_) return Status::end;
    Status status;
    try {
        status = read(line);
    } catch (const std::system_error& failure) {
        error_ = failure.code().message();
        status = Status::readError;
    } catch (const std::exception& failure) {
        error_ = failure.what();
        status = Status::readError;
    }
    // Makes each later call return end; after tooLong or readError, `line` may still hold the part
    // read so far.
    if (status != Status::line) finished_ = true;
    return status;
}

LineReader::Status LineReader::read(std::string& line) {
    if (pendingBlankLines_ > 0) {
        --pendingBlankLines_;
        lineEnded_ = true;
        return Status::line;
    }
    if (!started_) {
        started_ = true;
        std::string start;
        // Stops at the first byte that differs: EF BB followed by "A" is a partial match, so both
        // bytes go back through replay_ as text.
        while (start.size() < kByteOrderMark.size() && peek() >= 0 &&
               static_cast<char>(peek()) == kByteOrderMark[start.size()])
            start += static_cast<char>(take());
        byteOrderMark_ = start == kByteOrderMark;
        if (!byteOrderMark_) replay_ = start + replay_;
    }
    int byte = take();
    if (byte < 0) return Status::end;
    for (;; byte = take()) {
        // The last line may lack its line end.
        lineEnded_ = byte >= 0;
        const bool lineFeed = byte == '\n' || byte < 0;
        // Once lines end in CR alone, an LF is an ordinary byte and stays in the line.
        if (lineFeed && convention_ != Convention::cr) {
            if (convention_ == Convention::unknown && byte >= 0) convention_ = Convention::lf;
            // Carriage returns before a line feed belong to the line end; at the end of the
            // input there is none, and they stay in the line, to be written out again.
            if (byte >= 0)
                while (!line.empty() && line.back() == '\r') line.pop_back();
            return Status::line;
        }
        if (byte < 0) return Status::line;
        if (byte == '\r' && convention_ == Convention::cr) return Status::line;
        if (byte == '\r' && convention_ == Convention::unknown) {
            // The first line end decides: CRs then LF is CRLF (extra CRs dropped, as in a file
            // converted twice), CRs alone end a line each.
            int returns = 1;
            while (peek() == '\r') {
                take();
                ++returns;
            }
            if (peek() == '\n') {
                take();
                convention_ = Convention::crlf;
                lineEnd_ = "\r\n";
            } else {
                convention_ = Convention::cr;
                lineEnd_ = "\r";
                // For "a\r\r\rb" returns is 3: this call gives "a", the next two give blank lines,
                // then "b" follows.
                pendingBlankLines_ = returns - 1;
            }
            return Status::line;
        }
        // Tested before appending, so a line of exactly kMaxLineBytes still passes.
        if (line.size() == kMaxLineBytes) return Status::tooLong;
        line += static_cast<char>(byte);
    }
}
