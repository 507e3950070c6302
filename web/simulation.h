// Simulations asked from the page: the leads against a contract with the leader's hand of the
// deal on the table, or the contracts of chosen declarers and strains with the declaring
// side's two hands, over deals dealt around the fixed hands.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "tenace/simulate.h"
#include "web/solve_slots.h"

struct Reply;

// At most this many deals a request.
constexpr uint64_t kMaxSimulationDeals = 2000;

struct SimulationRequest {
    tenace::SimulationDeals deals;
    std::variant<tenace::LeadQuestion, tenace::ContractQuestion> question;
};

// Reads {"question": "leads" or "contracts", "deal" (a full deal string), "contract" (leads:
// as "3NT:S", the declarer after the colon), "pairs" (contracts: strains and declarers as
// ["S:S", "NT:N"], one side's; may be left out with "compare"), "compare" (contracts: two
// contracts and declarers as ["4S:S", "3NT:S"], the first declared by the side of the pairs),
// "vulnerable" (None, NS, EW or Both; default None), "count" (1 to kMaxSimulationDeals),
// "seed", "condition"}; returns why the body is refused, naming the field, empty when it is
// accepted. The leader's hand, or the declaring side's two hands, are fixed from the deal.
std::string readSimulationRequest(const std::string& body, SimulationRequest& request);

// Gets the deals solved so far and the count; answers false to stop the run.
using SimulationProgress = std::function<bool(uint64_t solved, uint64_t count)>;

// An accepted simulation holding its solve slot until destroyed.
class SimulationJob {
  public:
    SimulationJob(SimulationRequest request, std::unique_ptr<SolveSlots::Slot> slot,
                  std::chrono::seconds timeLimit, int threads);
    // Runs the simulation, each deal solved to `progress`, until the client on `clientSocket`
    // (-1: none) goes away or the time limit passes. Returns the results as tenace-sim writes
    // them in JSON (200), or the refusal at the time limit (503); nothing when `progress`
    // stopped the run or the client went away.
    std::optional<Reply> run(const SimulationProgress& progress, int clientSocket = -1);

  private:
    SimulationRequest request_;
    std::unique_ptr<SolveSlots::Slot> slot_;
    std::chrono::seconds timeLimit_;
    int threads_;
};
