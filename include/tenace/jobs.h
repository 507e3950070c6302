// Tables solved as deals arrive: for a caller that streams deals in (reading a file, say) and
// wants each strain's tricks as soon as it is solved, with its own tasks run on the same threads
// under the same memory rule. solveTables is this run to its end for deals known in advance.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "tenace/export.h"
#include "tenace/solve.h"
#include "tenace/types.h"

namespace tenace {

struct TableJobsSettings {
    int threads = 0;  // 0: one per core
    // Each thread holds one table at a time, of at most options.tableBytes; the solves watch
    // options.cancel.
    SolveOptions options;
    // A strain that runs out of memory fails only its deal (its callback gets no tricks and the
    // run goes on) instead of the whole run.
    bool outOfMemoryFailsTheDeal = false;
};

// The deals added are solved strain by strain: the caller's tasks queued go first, then each
// deal's no-trump strain, and the other strains of the slowest deals so far before those of the
// quick ones, each rank in the order added; a thread is started for each strain or task added,
// up to the number asked for. The first failure (a
// solve or a callback or task that throws, the caller's token set) halts the run: no thread
// starts another strain or task, the solves under way stop soon after, no callback comes after
// it, and finish() throws it (Cancelled for the token). Add from one thread at a time.
class TENACE_API TableJobs {
  public:
    // The declarer's tricks in the strain by declarer seat, North first; none when the strain
    // ran out of memory and that fails only the deal. Called on the thread that solved the
    // strain; the calls of a run come one at a time.
    using StrainDone =
        std::function<void(Strain strain, const std::optional<std::array<int, 4>>& tricks)>;
    // A task of the caller's (a review, say), run on one of the threads; `options` holds the
    // table budget that thread may use and the caller's token.
    using Task = std::function<void(const SolveOptions& options)>;

    // Refuses (InvalidInput) a table budget below kMinimumTableBytes or threads below 0.
    explicit TableJobs(const TableJobsSettings& settings);
    // Halts the run and waits for its threads, when finish() has not.
    ~TableJobs();
    TableJobs(const TableJobs&) = delete;
    TableJobs& operator=(const TableJobs&) = delete;

    void addDeal(const Deal& deal, StrainDone done);
    void addTask(Task task);

    // Throws the run's failure, if there is one yet.
    void throwIfFailed();
    // Waits for every strain and task added to end, then throws the run's failure, if any.
    // Nothing may be added after.
    void finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tenace
