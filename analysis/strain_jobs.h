// The scheduler of every table solve: each deal's five strains are tasks, taken by a fixed
// number of threads, each thread with one transposition table at a time, the strains that look
// longest first.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "analysis/ddtable.h"

// What the strains of a run see: threads, each table's budget, the search and the caller's
// stop flag.
struct StrainJobSettings {
    int threads = kStrainPoolThreads;
    // Each thread holds one table at a time, of at most this: the tables at once hold at most
    // threads × tableBytes.
    uint64_t tableBytes = TranspositionTable::kDefaultBudgetBytes;
    SearchMode mode = SearchMode::accelerated;
    const StopFlag* stop = nullptr;  // the caller's: once set, the run ends with SolveStopped
    // A strain that runs out of memory fails the whole run, or only its deal: its callback then
    // gets no tricks and the run goes on.
    enum class OutOfMemory { failsTheRun, failsTheDeal } outOfMemory = OutOfMemory::failsTheRun;
};

// The finished solve of one strain of a deal.
struct FinishedStrain {
    Strain strain;
    std::optional<StrainTricks> tricks;  // none: out of memory, when that fails only the deal
    DdSolveStats stats;
};

// A thread is started for each task added, up to the number asked for; the threads take tasks
// until finish(). Of the tasks queued (the first kRankedTasks of them), a thread takes the
// caller's first, then the strains of the deals that have taken the most nodes in a strain
// solved so far. A deal's no-trump strain is solved before its other strains, ranked as twice
// the nodes of the run's average strain: a deal slow in one strain is mostly slow in all, so
// the other four of a slow deal start early and do not end the run late on threads left idle.
// Ties go to the task queued first. The first failure of a task (a solve or a callback that
// throws, a solve out of memory, the caller's stop flag) halts the run: no thread starts
// another task, the solves under way stop soon after, and finish() throws that failure.
class StrainJobs {
  public:
    // Called on the thread that solved the strain; the calls of a run come one at a time.
    using StrainDone = std::function<void(const FinishedStrain&)>;
    // A task of the caller's that needs a table of its own, run on the same threads under the
    // same budget; `halt` is set once the run is halted.
    using Task = std::function<void(uint64_t tableBytes, const StopFlag& halt)>;

    explicit StrainJobs(const StrainJobSettings& settings);
    // Halts the run and waits for the threads, when finish() has not.
    ~StrainJobs();
    StrainJobs(const StrainJobs&) = delete;
    StrainJobs& operator=(const StrainJobs&) = delete;

    // Queues the deal's strains; `done` is called once for each.
    void addDeal(const Deal& deal, StrainDone done);
    void addTask(Task task);

    // Throws the run's failure, if there is one yet.
    void throwIfFailed();
    // Waits for every task queued to end (watching the caller's stop flag meanwhile), then
    // ends the threads; throws the run's failure, if any. No task may be added after.
    void finish();

  private:
    // What the choice among the queued strains of a deal reads; guarded by mutex_.
    struct DealProgress {
        bool anyFinished = false;
        uint64_t mostNodes = 0;  // of its strains solved
    };
    struct QueuedTask {
        Task task;
        std::shared_ptr<DealProgress> deal;  // none for a caller's task
        Strain strain = 0;
    };
    // The rank of a queued task: the highest is taken first; the caller holds mutex_.
    int64_t rankOf(const QueuedTask& queued) const;
    // Takes the queued task of the highest rank among the first kRankedTasks queued, the first
    // queued of those; the caller holds mutex_ and the queue holds a task.
    Task takeTask();
    static constexpr size_t kRankedTasks = 4096;
    // Starts the threads the tasks added call for; the caller holds mutex_.
    void startThreads();
    void work();
    // Keeps the first failure and halts the run; the caller holds mutex_.
    void failLocked(std::exception_ptr failure);
    bool stopRequested() const;

    const StrainJobSettings settings_;
    const size_t maxThreads_;
    StopFlag halt_{false};  // the flag every solve of the run watches
    std::mutex mutex_;      // guards the fields below
    std::condition_variable taskReady_, threadEnded_;
    std::deque<QueuedTask> tasks_;  // in the order queued
    uint64_t finishedStrains_ = 0, finishedNodes_ = 0;
    bool closed_ = false;  // no more tasks will come
    size_t tasksAdded_ = 0;
    int running_ = 0;  // threads not yet ended
    std::exception_ptr failure_;
    std::mutex doneMutex_;  // one strain callback at a time
    std::vector<std::thread> threads_;
};
