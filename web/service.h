// The web API without the sockets: requests in as JSON text, replies out as status and JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/cards.h"
#include "web/solve_slots.h"
#include "web/table_cache.h"

struct Reply {
    int status;
    std::string body;  // JSON
};

struct ServiceLimits {
    int solves = 3;                          // solves running at once; a further one is busy
    uint64_t cacheBytes = uint64_t{1} << 30;  // idle transposition tables kept, in bytes
    uint64_t tableBytes = TranspositionTable::kDefaultBudgetBytes;  // one table in use
};

// Gets the JSON of each narrowing step (the position and the ranges so far); answers false to
// stop the solve.
using StepSink = std::function<bool(const std::string& stepJson)>;

// An accepted position solve holding its slot and its table until destroyed.
class PositionSolve {
  public:
    PositionSolve(const Deal& deal, const PlayRecord& record, std::unique_ptr<SolveSlots::Slot> slot,
                  TableCache::Lease lease);
    // Solves as interactive play does, each narrowing step to `step` when it is set; returns the
    // result's JSON, or empty when `step` stopped the solve.
    std::string run(const StepSink& step);

  private:
    Deal deal_;
    PlayRecord record_;
    std::unique_ptr<SolveSlots::Slot> slot_;
    TableCache::Lease lease_;
};

class WebService {
  public:
    explicit WebService(const ServiceLimits& limits = {});

    // A solve ready to run, or the refusal (400 for a bad request, 503 when busy).
    struct Prepared {
        Reply refusal;
        std::shared_ptr<PositionSolve> solve;
    };
    Prepared preparePosition(const std::string& body);
    // The position's values in one reply.
    Reply solvePosition(const std::string& body);
    // The double-dummy table and par line of a deal under a board's dealer and vulnerability.
    Reply solveTable(const std::string& body);
    // The review of a play: the declarer's tricks after every card and what each card cost.
    Reply solveReview(const std::string& body);

    SolveSlots& slots() { return slots_; }
    TableCache& cache() { return cache_; }

  private:
    SolveSlots slots_;
    TableCache cache_;
};

// The reply {"error": message} with the status.
Reply errorReply(int status, const std::string& message);
