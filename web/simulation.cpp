#include "web/simulation.h"

#include <atomic>

#include "sim/report.h"
#include "web/service.h"
#include "web/solve_watch.h"

SimulationJob::SimulationJob(SimulationRequest request, std::unique_ptr<SolveSlots::Slot> slot,
                             std::chrono::seconds timeLimit, int threads)
    : request_(std::move(request)), slot_(std::move(slot)), timeLimit_(timeLimit),
      threads_(threads) {}

std::optional<Reply> SimulationJob::run(const SimulationProgress& progress, int clientSocket) {
    SolveWatch watch(clientSocket, timeLimit_);
    std::atomic<bool> stopped{false};
    tenace::SimulationRun run;
    run.threads = threads_;
    run.options.cancel = watch.token();
    // The library calls progress one call at a time.
    run.progress = [&](size_t solved, size_t count) {
        if (stopped || !progress || progress(solved, count)) return;
        stopped = true;
        watch.cancel();
    };
    SimulationResults results;
    try {
        if (const auto* leads = std::get_if<tenace::LeadQuestion>(&request_.question))
            results = tenace::simulateLeads(request_.deals, *leads, run);
        else
            results = tenace::simulateContracts(
                request_.deals, std::get<tenace::ContractQuestion>(request_.question), run);
    } catch (const tenace::NoDealFound& missed) {
        return errorReply(400, std::string("\"condition\": ") + missed.what());
    } catch (const tenace::Cancelled&) {
        stopped = true;
    }
    if (watch.timedOut()) return stoppedReply("the simulation", true, timeLimit_);
    const bool ended = std::visit([](const auto& r) { return r.stopped; }, results);
    if (stopped || ended) return std::nullopt;
    return Reply{200, resultsJson(results).dump()};
}
