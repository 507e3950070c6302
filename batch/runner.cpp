#include "batch/runner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/dealcache.h"
#include "batch/progress_line.h"
#include "records/lines.h"
#include "records/reader.h"
#include "model/excerpt.h"
#include "tenace/jobs.h"

namespace {

constexpr const char* kStandardInputName = "(standard input)";
constexpr size_t kShownFileName = 1024;  // the longest file name a message shows
constexpr const char* kOutOfMemory =
    "out of memory (a smaller --table-memory or fewer --threads may help)";

volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void onInterrupt(int) { interruptRequested = 1; }

// The records of the inputs one after another; an input that cannot be opened stands as one
// failed record.
class InputSequence {
  public:
    explicit InputSequence(std::vector<std::string> inputs) : inputs_(std::move(inputs)) {}
    ~InputSequence() { closeInput(); }
    InputSequence(const InputSequence&) = delete;
    InputSequence& operator=(const InputSequence&) = delete;

    std::optional<BatchRecord> next() {
        for (;;) {
            if (reader_)
                if (auto record = reader_->next()) return record;
            closeInput();
            if (index_ == inputs_.size()) return std::nullopt;
            const std::string& input = inputs_[index_++];
            const bool standardInput = input == "-";
            const int fd = standardInput ? STDIN_FILENO : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat info {};
            const bool opened = fd >= 0 && fstat(fd, &info) == 0;
            if (!opened || S_ISDIR(info.st_mode)) {
                BatchRecord failed;
                failed.file = input;
                failed.error = std::string("cannot be read: ") +
                               (opened ? "it is a folder" : std::strerror(errno));
                if (fd >= 0 && !standardInput) ::close(fd);
                return failed;
            }
            fd_ = standardInput ? -1 : fd;
            buffer_ = std::make_unique<FdReadBuffer>(fd);
            stream_ = std::make_unique<std::istream>(buffer_.get());
            reader_.emplace(*stream_, standardInput ? kStandardInputName : input);
        }
    }

  private:
    void closeInput() {
        reader_.reset();
        stream_.reset();
        buffer_.reset();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::vector<std::string> inputs_;
    size_t index_ = 0;
    int fd_ = -1;  // the open input file, not standard input
    std::unique_ptr<FdReadBuffer> buffer_;
    std::unique_ptr<std::istream> stream_;
    std::optional<RecordReader> reader_;
};

// The number of records of the inputs when all are regular files, else empty.
std::optional<uint64_t> countRecords(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        struct stat info {};
        if (input == "-" || stat(input.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return std::nullopt;
    }
    uint64_t count = 0;
    for (InputSequence sequence(inputs); sequence.next();) ++count;
    return count;
}

// Writes all of `text` to `fd`; returns 0, or the errno of the write that failed.
int writeWhole(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

struct Slot {
    BatchRecord record;
    DealAnalysis analysis;
    int tasksLeft = 0;    // its strains (or the solve of its deal it waits for), its review
    int strainsLeft = 0;  // of the solve of its deal, when it makes that solve
    bool tableFailed = false;
    bool done = false;
    bool ownTable = false;    // with --keep-existing, the game's own table: not solved
    size_t bytes = 0;         // what it holds, about
};

size_t recordBytes(const BatchRecord& record) {
    size_t bytes = sizeof(Slot) + record.file.size() + record.error.size();
    for (const PbnBlock& block : record.game.blocks)
        for (const std::string& line : block.lines) bytes += sizeof(line) + line.size();
    return bytes;
}

class Pipeline {
  public:
    Pipeline(const std::vector<std::string>& inputs, const BatchSettings& settings)
        : settings_(settings),
          inputs_(inputs),
          progress_(settings.progress,
                    settings.progress ? countRecords(inputs) : std::nullopt),
          capacity_(static_cast<size_t>(dealWindow(settings.threads))),
          solved_(kRememberedDeals),
          jobs_(jobSettings(settings)) {}

    int run() {
        write(formatHeader(settings_.format, settings_.parts, settings_.review));
        std::jthread reader([this] { readRecords(); });
        try {
            writeRecords();
            jobs_.finish();
        } catch (const std::exception& failure) {
            endWithMessage(failure.what());
        }
        return failures_ > 0 ? 1 : 0;
    }

  private:
    // A deal out of memory fails its record only; any other failure ends the run.
    static tenace::TableJobsSettings jobSettings(const BatchSettings& settings) {
        tenace::TableJobsSettings jobs;
        jobs.threads = settings.threads;
        jobs.options.tableBytes = settings.tableBytes;
        jobs.outOfMemoryFailsTheDeal = true;
        return jobs;
    }

    // The reader: records into the window, each deal's five strains and its review to the
    // solving threads.
    void readRecords() {
        InputSequence sequence(inputs_);
        for (;;) {
            std::optional<BatchRecord> record = sequence.next();
            std::unique_lock lock(mutex_);
            if (!record) break;
            slotFreed_.wait(lock, [this] {
                return solving_ < capacity_ && window_.size() < kRecordsPerDeal * capacity_ &&
                       windowBytes_ < kWindowBytes;
            });
            Slot& slot = window_.emplace_back();
            slot.record = std::move(*record);
            slot.bytes = recordBytes(slot.record);
            windowBytes_ += slot.bytes;
            if (!slot.record.error.empty() || slot.record.textOnly) {
                slot.done = true;
                slotDone_.notify_one();
                continue;
            }
            slot.analysis.table.dealTricks = static_cast<int8_t>(dealtTricks(slot.record.deal));
            if (settings_.keepExisting)
                if (const auto table = existingTable(slot.record)) {
                    slot.analysis.table = *table;
                    slot.ownTable = true;
                }
            // The review is one task through the whole play: it goes first. In csv its rows
            // take the table's place, and no table is solved. A deal solved before gives its
            // table at once; a copy of a deal being solved counts that solve as one task.
            const bool solveTable = !(settings_.review && settings_.format == OutputFormat::csv) &&
                                    !slot.ownTable;
            slot.tasksLeft = 0;
            if (settings_.review) {
                jobs_.addTask([this, &slot](const tenace::SolveOptions& options) {
                    reviewSlot(slot, options.tableBytes);
                });
                ++slot.tasksLeft;
            }
            if (solveTable) {
                using Lookup = DealCache<Slot*>::Lookup;
                switch (solved_.request(slot.record.deal, &slot, slot.analysis.table)) {
                    case Lookup::solved:
                        break;
                    case Lookup::solving:
                        ++slot.tasksLeft;
                        break;
                    case Lookup::unknown:
                        ++solving_;
                        slot.strainsLeft = 5;
                        slot.tasksLeft += 5;
                        jobs_.addDeal(libraryDeal(slot.record.deal),
                                      [this, &slot](tenace::Strain strain,
                                                    const std::optional<std::array<int, 4>>& tricks) {
                                          strainDone(slot, strain, tricks);
                                      });
                        break;
                }
            }
            if (slot.tasksLeft == 0) {
                slot.done = true;
                slotDone_.notify_one();
            }
        }
        std::lock_guard lock(mutex_);
        inputEnded_ = true;
        slotDone_.notify_one();
    }

    // The review of a record's play, on a solving thread.
    void reviewSlot(Slot& slot, uint64_t tableBytes) {
        std::optional<RecordReview> review;
        try {
            review = reviewRecord(slot.record, tableBytes);
        } catch (const std::bad_alloc&) {
        }
        std::lock_guard lock(mutex_);
        if (review)
            slot.analysis.review = std::move(review);
        else
            slot.record.error = kOutOfMemory;
        taskDone(slot);
    }

    void strainDone(Slot& slot, tenace::Strain strain,
                    const std::optional<std::array<int, 4>>& tricks) {
        std::lock_guard lock(mutex_);
        if (tricks) {
            for (size_t seat = 0; seat < 4; ++seat)
                slot.analysis.table.cells[seat * 5 + static_cast<size_t>(strain)] =
                    static_cast<int8_t>((*tricks)[seat]);
        } else {
            slot.record.error = kOutOfMemory;
            slot.tableFailed = true;
        }
        if (--slot.strainsLeft == 0) {
            // The deal's solve has ended: the copies waiting for it take its table, or its
            // failure.
            --solving_;
            slotFreed_.notify_one();
            const bool solved = !slot.tableFailed;
            for (Slot* copy : solved_.finish(slot.record.deal, solved ? std::optional(slot.analysis.table)
                                                                      : std::nullopt)) {
                copy->analysis.table = slot.analysis.table;
                if (!solved) copy->record.error = kOutOfMemory;
                taskDone(*copy);
            }
        }
        taskDone(slot);
    }

    // One of the slot's tasks has ended; the caller holds the lock.
    void taskDone(Slot& slot) {
        slot.done = --slot.tasksLeft == 0;
        slotDone_.notify_one();
    }

    // The writer, on the calling thread: the window's done records from the front, in order.
    void writeRecords() {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!window_.empty() && window_.front().done) {
                Slot slot = std::move(window_.front());
                window_.pop_front();
                windowBytes_ -= slot.bytes;
                slotFreed_.notify_one();
                lock.unlock();
                writeRecord(slot);
                lock.lock();
            }
            if (interruptRequested) endByInterrupt();
            jobs_.throwIfFailed();
            if (inputEnded_ && window_.empty()) break;
            if (inputEnded_) progress_.setTotal(written_ + window_.size());
            slotDone_.wait_for(lock, std::chrono::milliseconds(200));
            progress_.draw(written_);
        }
        progress_.clear();
    }

    void writeRecord(Slot& slot) {
        // The output starts with the byte-order mark of its first input; later ones stay out.
        if (written_ > 0) slot.record.byteOrderMark = false;
        const BatchRecord& record = slot.record;
        std::string text;
        // A play that cannot be followed fails the record, which is still written.
        const std::string playError =
            slot.analysis.review ? messageText(slot.analysis.review->error) : std::string();
        slot.record.error = messageText(slot.record.error);
        if (!record.error.empty() || !playError.empty()) {
            ++failures_;
            progress_.clear();
            // A play's fault is shown at its own line where the file gives it.
            const int64_t line = record.error.empty() && slot.analysis.review->errorLine > 0
                                     ? slot.analysis.review->errorLine
                                     : record.line;
            std::cerr << "tenace-batch: " << excerpt(record.file, kShownFileName);
            if (line > 0) std::cerr << ':' << line;
            std::cerr << ": " << (record.error.empty() ? playError : record.error) << std::endl;
        }
        if (record.textOnly) {
            if (settings_.format == OutputFormat::pbn) text = gameAsRead(record);
        } else if (record.error.empty()) {
            if (!isEnding(record.deal)) slot.analysis.par = recordPar(record, slot.analysis.table);
            text = formatRecord(settings_.format, record, slot.analysis, settings_.parts,
                                settings_.keepExisting);
        } else {
            text = formatFailure(settings_.format, record);
        }
        if (!text.empty())
            text = std::exchange(separator_, recordSeparator(settings_.format, record)) + text;
        write(text);
        ++written_;
    }

    // Writes the text whole. When the reader of the output has gone, nothing more can be
    // written and the run ends at once, quietly; any other failure (a full disk) is reported,
    // as the output is no longer whole.
    void write(const std::string& text) {
        const int error = writeWhole(settings_.outputFd, text);
        if (error == 0) return;
        if (error != EPIPE)
            endWithMessage(std::string("cannot write the output: ") + std::strerror(error));
        progress_.clear();
        std::_Exit(failures_ > 0 ? 1 : 0);
    }

    // The run cannot go on; the reader may be waiting for input, so the process ends here.
    [[noreturn]] void endWithMessage(const std::string& message) {
        progress_.clear();
        std::cerr << "tenace-batch: " << message << std::endl;
        std::_Exit(1);
    }

    // Every record done is written; the run ends by the signal, as the default would have.
    [[noreturn]] void endByInterrupt() {
        progress_.clear();
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        std::_Exit(130);
    }

    const BatchSettings settings_;
    const std::vector<std::string> inputs_;
    ProgressLine progress_;
    const size_t capacity_;

    std::mutex mutex_;
    std::condition_variable slotFreed_, slotDone_;
    std::deque<Slot> window_;  // read and not yet written, in input order
    bool inputEnded_ = false;
    DealCache<Slot*> solved_;  // the reader's and the workers'; copies wait in it
    size_t solving_ = 0;       // deals of the window being solved
    size_t windowBytes_ = 0;

    // The writer's own.
    uint64_t written_ = 0;
    uint64_t failures_ = 0;
    std::string separator_;  // what the last text written needs before any text after it

    // Last, so that its threads end before the window they write to.
    tenace::TableJobs jobs_;
};

}  // namespace

int dealWindow(int threads) { return std::max(16, 4 * threads); }

int runBatch(const std::vector<std::string>& inputs, const BatchSettings& settings) {
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction interrupt {};
    interrupt.sa_handler = onInterrupt;
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_flags = SA_RESTART;
    sigaction(SIGINT, &interrupt, nullptr);
    Pipeline pipeline(inputs.empty() ? std::vector<std::string>{"-"} : inputs, settings);
    return pipeline.run();
}
