#include "analysis/strain_jobs.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>

namespace {

// How often finish() looks at the caller's stop flag while the solves watch the run's own.
constexpr std::chrono::milliseconds kStopWatchInterval{1};

}  // namespace

StrainJobs::StrainJobs(const StrainJobSettings& settings)
    : settings_(settings), maxThreads_(static_cast<size_t>(std::max(1, settings.threads))) {
    threads_.reserve(maxThreads_);
}

void StrainJobs::startThreads() {
    // A thread started with its task waiting takes it at once, where one started earlier would
    // first have to be woken: on a quick deal that wake is a good part of the wall time.
    while (threads_.size() < maxThreads_ && threads_.size() < tasksAdded_) {
        try {
            threads_.emplace_back([this] { work(); });
            ++running_;
        } catch (const std::system_error&) {
            // A thread that cannot be started leaves its share to the others; with none,
            // nothing would run.
            if (threads_.empty()) failLocked(std::current_exception());
            return;
        }
    }
}

StrainJobs::~StrainJobs() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        halt_ = true;
    }
    taskReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void StrainJobs::addDeal(const Deal& deal, StrainDone done) {
    struct DealJob {
        Deal deal;
        StrainDone done;
    };
    const auto job = std::make_shared<const DealJob>(DealJob{deal, std::move(done)});
    const auto progress = std::make_shared<DealProgress>();
    {
        std::lock_guard lock(mutex_);
        for (Strain strain = 0; strain < 5; ++strain)
            tasks_.push_back(
                {[this, job, progress, strain](uint64_t tableBytes, const StopFlag& halt) {
                     FinishedStrain finished{strain, std::nullopt, {}};
                     try {
                         finished.tricks = solveDdStrain(job->deal, strain, tableBytes,
                                                         &finished.stats, settings_.mode, &halt);
                     } catch (const std::bad_alloc&) {
                         if (settings_.outOfMemory == StrainJobSettings::OutOfMemory::failsTheRun)
                             throw;
                     }
                     const uint64_t nodes =
                         finished.stats.work.leaderNodes + finished.stats.work.followerNodes;
                     {
                         std::lock_guard ranks(mutex_);
                         progress->anyFinished = true;
                         progress->mostNodes = std::max(progress->mostNodes, nodes);
                         ++finishedStrains_;
                         finishedNodes_ += nodes;
                     }
                     // A halted run's results are thrown away: no callback comes after the halt.
                     std::lock_guard calling(doneMutex_);
                     if (!halt) job->done(finished);
                 },
                 progress, strain});
        tasksAdded_ += 5;
        startThreads();
    }
    taskReady_.notify_all();
}

void StrainJobs::addTask(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({std::move(task), nullptr, 0});
        ++tasksAdded_;
        startThreads();
    }
    taskReady_.notify_one();
}

int64_t StrainJobs::rankOf(const QueuedTask& queued) const {
    if (!queued.deal) return INT64_MAX;
    if (queued.deal->anyFinished) return static_cast<int64_t>(queued.deal->mostNodes);
    if (queued.strain != kNoTrumps) return -1;
    return finishedStrains_ == 0 ? 0 : static_cast<int64_t>(2 * finishedNodes_ / finishedStrains_);
}

StrainJobs::Task StrainJobs::takeTask() {
    auto chosen = tasks_.begin();
    int64_t chosenRank = rankOf(*chosen);
    // A caller's task ranks highest of all, so the first one ends the scan; and only the front
    // of a long queue is ranked, so that a caller queuing many deals at once (a library call)
    // keeps each take short under the lock, while a batch's window of deals stays within it.
    size_t ranked = 1;
    for (auto queued = std::next(chosen);
         queued != tasks_.end() && chosenRank != INT64_MAX && ranked < kRankedTasks;
         ++queued, ++ranked) {
        const int64_t rank = rankOf(*queued);
        if (rank > chosenRank) {
            chosen = queued;
            chosenRank = rank;
        }
    }
    Task task = std::move(chosen->task);
    tasks_.erase(chosen);
    return task;
}

void StrainJobs::throwIfFailed() {
    std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
}

void StrainJobs::finish() {
    {
        std::unique_lock lock(mutex_);
        closed_ = true;
        taskReady_.notify_all();
        // The solves watch only the run's flag: the caller's is passed on to it from here.
        while (running_ > 0) {
            if (!settings_.stop) {
                threadEnded_.wait(lock);
                continue;
            }
            threadEnded_.wait_for(lock, kStopWatchInterval);
            if (stopRequested() && !halt_) failLocked(std::make_exception_ptr(SolveStopped{}));
        }
    }
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    throwIfFailed();
}

void StrainJobs::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        taskReady_.wait(lock, [this] { return !tasks_.empty() || closed_ || halt_; });
        if (halt_ || tasks_.empty()) break;
        if (stopRequested()) {
            failLocked(std::make_exception_ptr(SolveStopped{}));
            break;
        }
        const Task task = takeTask();
        lock.unlock();
        std::exception_ptr failure;
        try {
            task(settings_.tableBytes, halt_);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) failLocked(failure);
    }
    --running_;
    threadEnded_.notify_all();
}

void StrainJobs::failLocked(std::exception_ptr failure) {
    if (!failure_) failure_ = failure;
    halt_ = true;
    taskReady_.notify_all();
}

bool StrainJobs::stopRequested() const {
    return settings_.stop && settings_.stop->load(std::memory_order_relaxed);
}
