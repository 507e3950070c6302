#include "batch/runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "analysis/ddtable.h"
#include "batch/reader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kStandardInputName = "(standard input)";

volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void onInterrupt(int) { interruptRequested = 1; }

// The records of the inputs one after another; an input that cannot be opened stands as one
// failed record.
class InputSequence {
  public:
    explicit InputSequence(std::vector<std::string> inputs) : inputs_(std::move(inputs)) {}

    std::optional<BatchRecord> next() {
        for (;;) {
            if (reader_)
                if (auto record = reader_->next()) return record;
            reader_.reset();
            file_.reset();
            if (index_ == inputs_.size()) return std::nullopt;
            const std::string& input = inputs_[index_++];
            if (input == "-") {
                reader_.emplace(std::cin, kStandardInputName);
                continue;
            }
            file_ = std::make_unique<std::ifstream>(input);
            // A folder opens as a file that holds nothing.
            const bool isFolder = std::filesystem::is_directory(input);
            if (!*file_ || isFolder) {
                BatchRecord failed;
                failed.file = input;
                failed.error = std::string("cannot be read: ") +
                               (isFolder ? "it is a folder" : std::strerror(errno));
                return failed;
            }
            reader_.emplace(*file_, input);
        }
    }

  private:
    std::vector<std::string> inputs_;
    size_t index_ = 0;
    std::unique_ptr<std::ifstream> file_;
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

// Writes all of `text` to `fd`; false when the output is closed or fails.
bool writeWhole(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The progress line on standard error, redrawn in place.
class ProgressLine {
  public:
    ProgressLine(bool shown, std::optional<uint64_t> total) : shown_(shown), total_(total) {}

    void setTotal(uint64_t total) { total_ = total; }

    void draw(uint64_t done) {
        if (!shown_) return;
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        char line[160];
        int length;
        if (total_) {
            length = std::snprintf(line, sizeof line, "\r%llu of %llu deals, %.1f deals/s",
                                   static_cast<unsigned long long>(done),
                                   static_cast<unsigned long long>(*total_), rate);
            if (rate > 0 && done < *total_) {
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
        std::fputs("\033[K", stderr);
        std::fflush(stderr);
        drawn_ = true;
    }

    // Clears the line, so that a message or the shell's prompt starts at the left.
    void clear() {
        if (!drawn_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

  private:
    bool shown_;
    std::optional<uint64_t> total_;
    Clock::time_point start_ = Clock::now();
    bool drawn_ = false;
};

struct Slot {
    BatchRecord record;
    DealAnalysis analysis;
    int tasksLeft = 5;  // its strains, and its review when there is one
    bool done = false;
};

// One strain of a deal's table, or with kReviewTask the review of its play.
struct StrainTask {
    Slot* slot;
    Strain strain;
};
constexpr Strain kReviewTask = 5;

class Pipeline {
  public:
    Pipeline(const std::vector<std::string>& inputs, const BatchSettings& settings)
        : settings_(settings),
          inputs_(inputs),
          progress_(settings.progress,
                    settings.progress ? countRecords(inputs) : std::nullopt),
          capacity_(static_cast<size_t>(dealWindow(settings.threads))) {}

    int run() {
        if (!writeWhole(settings_.outputFd, formatHeader(settings_.format, settings_.review)))
            endQuietly();
        std::vector<std::jthread> threads;
        threads.emplace_back([this] { readRecords(); });
        for (int i = 0; i < settings_.threads; ++i) threads.emplace_back([this] { solve(); });
        writeRecords();
        return failures_ > 0 ? 1 : 0;
    }

  private:
    // The reader: records into the window, each deal's five strains onto the task list.
    void readRecords() {
        InputSequence sequence(inputs_);
        for (;;) {
            std::optional<BatchRecord> record = sequence.next();
            std::unique_lock lock(mutex_);
            if (!record) break;
            slotFreed_.wait(lock, [this] { return window_.size() < capacity_; });
            Slot& slot = window_.emplace_back();
            slot.record = std::move(*record);
            if (!slot.record.error.empty()) {
                slot.done = true;
                slotDone_.notify_one();
                continue;
            }
            // The review is one task through the whole play: it goes first. In csv its rows
            // take the table's place, and no table is solved.
            const bool solveTable = !(settings_.review && settings_.format == OutputFormat::csv);
            slot.tasksLeft = (solveTable ? 5 : 0) + (settings_.review ? 1 : 0);
            if (settings_.review) tasks_.push_back({&slot, kReviewTask});
            if (solveTable)
                for (Strain strain = 0; strain < 5; ++strain) tasks_.push_back({&slot, strain});
            taskReady_.notify_all();
        }
        inputEnded_ = true;
        taskReady_.notify_all();
        slotDone_.notify_one();
    }

    // A worker: one strain of one deal at a time, until the input has ended and no task is left.
    void solve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            taskReady_.wait(lock, [this] { return !tasks_.empty() || inputEnded_; });
            if (tasks_.empty()) return;
            const StrainTask task = tasks_.front();
            tasks_.pop_front();
            lock.unlock();
            std::optional<StrainTricks> tricks;
            std::optional<RecordReview> review;
            try {
                if (task.strain == kReviewTask)
                    review = reviewRecord(task.slot->record, settings_.tableBytes);
                else
                    tricks = solveDdStrain(task.slot->record.deal, task.strain, settings_.tableBytes);
            } catch (const std::bad_alloc&) {
            }
            lock.lock();
            Slot& slot = *task.slot;
            if (review)
                slot.analysis.review = std::move(review);
            else if (tricks)
                for (Seat seat = 0; seat < 4; ++seat)
                    slot.analysis.table[seat * 5 + task.strain] = (*tricks)[seat];
            else
                slot.record.error = "out of memory (a smaller --table-memory or fewer --threads "
                                    "may help)";
            if (--slot.tasksLeft == 0) {
                slot.done = true;
                slotDone_.notify_one();
            }
        }
    }

    // The writer, on the calling thread: the window's done records from the front, in order.
    void writeRecords() {
        std::unique_lock lock(mutex_);
        for (;;) {
            while (!window_.empty() && window_.front().done) {
                Slot slot = std::move(window_.front());
                window_.pop_front();
                slotFreed_.notify_one();
                lock.unlock();
                writeRecord(slot);
                lock.lock();
            }
            if (interruptRequested) endByInterrupt();
            if (inputEnded_ && window_.empty()) break;
            if (inputEnded_) progress_.setTotal(written_ + window_.size());
            slotDone_.wait_for(lock, std::chrono::milliseconds(200));
            progress_.draw(written_);
        }
        progress_.clear();
    }

    void writeRecord(Slot& slot) {
        const BatchRecord& record = slot.record;
        std::string text;
        // A play that cannot be followed fails the record, which is still written.
        const std::string playError =
            slot.analysis.review ? slot.analysis.review->error : std::string();
        if (!record.error.empty() || !playError.empty()) {
            ++failures_;
            progress_.clear();
            std::cerr << "tenace-batch: " << record.file;
            if (record.line > 0) std::cerr << ':' << record.line;
            std::cerr << ": " << (record.error.empty() ? playError : record.error) << std::endl;
        }
        if (record.error.empty()) {
            findParContract(record.conditions, slot.analysis.table, slot.analysis.par);
            text = formatRecord(settings_.format, record, slot.analysis);
        } else {
            text = formatFailure(settings_.format, record);
        }
        if (!writeWhole(settings_.outputFd, text)) endQuietly();
        ++written_;
    }

    // The output is closed: nothing more can be written, so the run ends at once.
    [[noreturn]] void endQuietly() {
        progress_.clear();
        std::_Exit(failures_ > 0 ? 1 : 0);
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
    std::condition_variable taskReady_, slotFreed_, slotDone_;
    std::deque<Slot> window_;  // read and not yet written, in input order
    std::deque<StrainTask> tasks_;
    bool inputEnded_ = false;

    // The writer's own.
    uint64_t written_ = 0;
    uint64_t failures_ = 0;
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
