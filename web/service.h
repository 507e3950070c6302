// The web API without the sockets: requests in as JSON text, replies out as status and JSON.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tenace/solve.h"
#include "web/simulation.h"
#include "web/solve_slots.h"
#include "web/table_cache.h"

struct Reply {
    int status;
    std::string body;  // JSON
};

struct ServiceLimits {
    int solves = 3;  // solves running at once; a further one is busy
    // The transposition tables in use and kept idle together: each solve's tables get a share
    // of solves + 1, and the idle tables what the solves' shares leave.
    uint64_t memoryBytes = uint64_t{2} << 30;
    std::chrono::seconds solveTime{120};  // a solve still running then is stopped

    uint64_t solveTableBytes() const { return memoryBytes / (solves + 1); }
    uint64_t idleTableBytes() const { return memoryBytes - solves * solveTableBytes(); }
};

// Gets the JSON of each narrowing step (the position and the ranges so far); answers false to
// stop the solve.
using StepSink = std::function<bool(const std::string& stepJson)>;

// An accepted position solve holding its slot and its table until destroyed.
class PositionSolve {
  public:
    // The lease's game of the position's deal, trumps and declarer; the position's cards
    // are ones its seats may play.
    PositionSolve(const tenace::PositionRequest& position, std::unique_ptr<SolveSlots::Slot> slot,
                  TableCache::Lease lease, std::chrono::seconds timeLimit);
    // Solves as interactive play does, each narrowing step to `step` when it is set, until the
    // client on `clientSocket` (-1: none) goes away or the time limit passes. Returns the
    // result (200), or the refusal at the time limit (503); nothing when `step` stopped the
    // solve or the client went away.
    std::optional<Reply> run(const StepSink& step, int clientSocket = -1);

  private:
    std::vector<tenace::Card> played_;
    std::unique_ptr<SolveSlots::Slot> slot_;
    TableCache::Lease lease_;
    std::chrono::seconds timeLimit_;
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
    // The position's values in one reply. A solve stops once the client on `clientSocket`
    // (-1: none) goes away, or at the time limit (503).
    Reply solvePosition(const std::string& body, int clientSocket = -1);
    // The double-dummy table and par line of a deal under a board's dealer and vulnerability;
    // stopped as a position solve is.
    Reply solveTable(const std::string& body, int clientSocket = -1);
    // The review of a play: the declarer's tricks after every card and what each card cost;
    // stopped as a position solve is.
    Reply solveReview(const std::string& body, int clientSocket = -1);

    // A simulation ready to run on its share of the cores, or the refusal (400, 503 when busy).
    struct PreparedSimulation {
        Reply refusal;
        std::shared_ptr<SimulationJob> job;
    };
    PreparedSimulation prepareSimulation(const std::string& body);

    SolveSlots& slots() { return slots_; }
    TableCache& cache() { return cache_; }

  private:
    ServiceLimits limits_;
    SolveSlots slots_;
    TableCache cache_;
};

// The reply {"error": message} with the status.
Reply errorReply(int status, const std::string& message);
// Why a watch stopped `what` ("the solve"), a 503: the time limit, or the client closing its
// end of the connection (a reply then read only by a client that merely stopped sending).
Reply stoppedReply(const char* what, bool timedOut, std::chrono::seconds limit);
