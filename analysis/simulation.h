// Simulations: numbered random deals under a condition, each solved on one of a fixed number of
// threads, their values handed on in the order of their numbers.
//
// Deal number n of a seed is the first deal satisfying the condition that a dealer seeded from
// (seed, n) deals. A deal thus depends on its number alone, never on the thread that dealt it
// or on the deals before it: any range of numbers can be dealt anywhere, and the ranges of
// separate runs join into the run of their union.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/deal_condition.h"
#include "model/dealer.h"
#include "solver/driver.h"
#include "solver/stop.h"

struct SimulationDealing {
    uint64_t seed = 0;
    Hands fixed{};
    std::optional<DealCondition> condition;
    uint64_t maxTries = 1'000'000;
};

// A deal that could not be dealt: maxTries deals missed the condition.
struct DealNotFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Deal number `number`; nothing, with `error` saying so, when maxTries deals missed the condition.
std::optional<Hands> simulationDeal(const SimulationDealing& dealing, uint64_t number,
                                    std::string& error);

// The values of one deal (one small number each, as the analysis defines them).
using DealValues = std::vector<int8_t>;

struct SimulationSettings {
    int threads = 1;
    uint64_t tableBytes = TranspositionTable::kDefaultBudgetBytes;
    const StopFlag* stop = nullptr;  // the caller's: once set, the run ends soon after
    // After each deal solved, one call at a time: deals solved so far and the run's count.
    std::function<void(uint64_t done, uint64_t total)> progress;
};

// Solves one deal on the thread that calls it; `halt` stops it (SolveStopped).
using DealSolve = std::function<DealValues(const Deal& deal, uint64_t tableBytes, const StopFlag& halt)>;
// Each deal of the run with its values, in the order of numbers, one call at a time.
using DealSolved = std::function<void(uint64_t number, const Hands& hands, const DealValues& values)>;

struct SimulationOutcome {
    uint64_t solved = 0;   // deals handed on: start .. start + solved - 1
    bool stopped = false;  // the stop flag ended the run first
};

// Deals and solves the deals numbered start .. start + count - 1. A stopped run hands on the
// deals solved before the first one it did not finish, so that what it hands on is always a
// range that a later run can take up from. A deal that cannot be dealt (DealNotFound) or any
// failure of the solve or the callbacks ends the run and is thrown.
SimulationOutcome runSimulation(const SimulationDealing& dealing, uint64_t start, uint64_t count,
                                const SimulationSettings& settings, const DealSolve& solve,
                                const DealSolved& solved);

// The declarer's tricks in each strain for the declarers asked (declarers[strain], bit s for
// seat s; a strain without any is not solved; the others' tricks are 0), by strain and seat.
using DeclarerTricks = std::array<std::array<int8_t, 4>, 5>;
DeclarerTricks solveDeclarers(const Deal& deal, const std::array<uint32_t, 5>& declarers,
                              uint64_t tableBytes, const StopFlag* stop);

// The defenders' tricks after each opening lead of the deal's declarer and trumps, by card;
// -1 for the cards the leader does not hold. The opening-lead analysis's own solve.
std::array<int8_t, kNumCards> solveOpeningLeads(const Deal& deal, uint64_t tableBytes,
                                                const StopFlag* stop);
