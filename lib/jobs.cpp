/*
 * Wraps the solver's strain scheduler for callers that use the public types. Settings are checked
 * and translated first, then deals and free tasks are queued, and finish or throwIfFailed brings
 * failures back, with the solver's stop turned into Cancelled.
 */
#include "tenace/jobs.h"

#include <algorithm>
#include <string>
#include <thread>

#include "analysis/strain_jobs.h"
#include "lib/internal.h"

namespace tenace {

namespace {

StrainJobSettings strainJobSettings(const TableJobsSettings& settings) {
    checkTableBytes(settings.options.tableBytes);
    if (settings.threads < 0)
        throw InvalidInput("the number of threads must be 0 (one per core) or more, not " +
                           std::to_string(settings.threads));
    StrainJobSettings jobs;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is asked
    // for.
    jobs.threads = settings.threads > 0
                       ? settings.threads
                       : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    jobs.tableBytes = settings.options.tableBytes;
    jobs.stop = stopFlagOf(settings.options.cancel);
    jobs.outOfMemory = settings.outOfMemoryFailsTheDeal
                           ? StrainJobSettings::OutOfMemory::failsTheDeal
                           : StrainJobSettings::OutOfMemory::failsTheRun;
    return jobs;
}

}  // namespace

struct TableJobs::State {
    const CancelToken* cancel;
    StrainJobs jobs;
};

// strainJobSettings runs before StrainJobs is built, so bad settings throw before there is a
// scheduler.
TableJobs::TableJobs(const TableJobsSettings& settings)
    : state_(new State{settings.options.cancel, StrainJobs(strainJobSettings(settings))}) {}

TableJobs::~TableJobs() = default;

// The deal goes in with the default declarer and trumps, as the results arrive strain by strain
// with four seats each. A strain that finished without tricks reaches the callback as an empty
// optional.
void TableJobs::addDeal(const Deal& deal, StrainDone done) {
    state_->jobs.addDeal(DealAccess::solverDeal(deal),
                         [done = std::move(done)](const FinishedStrain& finished) {
                             std::optional<std::array<int, 4>> tricks;
                             if (finished.tricks)
                                 tricks = std::array<int, 4>{(*finished.tricks)[0], (*finished.tricks)[1],
                                                             (*finished.tricks)[2], (*finished.tricks)[3]};
                             done(static_cast<Strain>(finished.strain), tricks);
                         });
}

void TableJobs::addTask(Task task) {
    // The task gets the table budget the scheduler hands over, not the one in the settings,
    // together with the call's own token. The lambda holds this, so the TableJobs must stay in
    // place while tasks are queued.
    state_->jobs.addTask([this, task = std::move(task)](uint64_t tableBytes, const StopFlag&) {
        task(SolveOptions{state_->cancel, tableBytes});
    });
}

void TableJobs::throwIfFailed() {
    try {
        state_->jobs.throwIfFailed();
    } catch (const SolveStopped&) {
        throw Cancelled();
    }
}

void TableJobs::finish() {
    try {
        state_->jobs.finish();
    } catch (const SolveStopped&) {
        throw Cancelled();
    }
}

}  // namespace tenace
