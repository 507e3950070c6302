/*
 * Deals numbered hands, solves them on several threads and hands the results on in number order,
 * whatever order the solves end in. The threads share a counter that gives out numbers and a map
 * that holds results until their turn comes. The two solvers at the end turn a deal into small
 * per-seat or per-card trick counts.
 */
#include "analysis/simulation.h"

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

#include "analysis/ddtable.h"
#include "analysis/interactive.h"
#include "analysis/strain_jobs.h"

namespace {

// splitmix64's finaliser: spreads a number's bits over the whole word.
constexpr uint64_t mixBits(uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

// The seed of deal `number`: neighbouring numbers and neighbouring seeds give unrelated seeds,
// and two (seed, number) pairs meet only by chance.
constexpr uint64_t dealSeed(uint64_t seed, uint64_t number) {
    // Mixing the seed before adding the number keeps seed 1, deal 2 apart from seed 2, deal 1,
    // which a plain sum would make equal. Each mixing step is reversible, so two numbers under one
    // seed never get the same result.
    return mixBits(mixBits(seed + 0x9E3779B97F4A7C15ULL) + number);
}

}  // namespace

std::optional<Hands> simulationDeal(const SimulationDealing& dealing, uint64_t number,
                                    std::string& error) {
    Dealer dealer(dealSeed(dealing.seed, number), dealing.fixed);
    // Without a condition the first deal is taken, and maxTries and error play no part.
    if (!dealing.condition) return dealer.deal();
    std::optional<Hands> hands = dealSatisfying(dealer, *dealing.condition, dealing.maxTries, error);
    if (!hands) error = "deal " + std::to_string(number) + ": " + error;
    return hands;
}

SimulationOutcome runSimulation(const SimulationDealing& dealing, uint64_t start, uint64_t count,
                                const SimulationSettings& settings, const DealSolve& solve,
                                const DealSolved& solved) {
    SimulationOutcome outcome;
    if (count == 0) return outcome;
    std::atomic<uint64_t> nextNumber{start};
    std::mutex handOn;  // guards the fields below
    std::map<uint64_t, std::pair<Hands, DealValues>> waiting;  // solved, not yet handed on
    uint64_t nextHandedOn = start;
    uint64_t done = 0;

    StrainJobSettings jobSettings;
    // The minimum is taken in 64 bits, so a count too large for an int is not cut before the
    // comparison.
    jobSettings.threads = static_cast<int>(std::min<uint64_t>(
        static_cast<uint64_t>(std::max(1, settings.threads)), count));
    jobSettings.tableBytes = settings.tableBytes;
    jobSettings.stop = settings.stop;
    // Declared after the state its tasks refer to, so that on an exception its destructor joins
    // the threads before that state goes.
    StrainJobs jobs(jobSettings);
    // Each thread takes the next number until none is left: a slow deal holds up no other.
    const StrainJobs::Task dealTaker = [&](uint64_t tableBytes, const StopFlag& halt) {
        for (uint64_t number = nextNumber++; number < start + count && !halt; number = nextNumber++) {
            std::string error;
            const std::optional<Hands> hands = simulationDeal(dealing, number, error);
            // Leaves the task as an exception, which halts the other threads and comes out of
            // finish().
            if (!hands) throw DealNotFound(error);
            Deal deal = dealOfHands(*hands);
            DealValues values = solve(deal, tableBytes, halt);
            // Held through both callbacks, which keeps their calls one at a time; a slow callback
            // therefore delays the other threads' results.
            std::lock_guard lock(handOn);
            ++done;
            if (settings.progress) settings.progress(done, count);
            waiting.emplace(number, std::pair{*hands, std::move(values)});
            // Hands on the unbroken run from the next number due: with start 10, deals 11 and 12
            // wait until 10 is solved, then all three go.
            while (!waiting.empty() && waiting.begin()->first == nextHandedOn) {
                solved(nextHandedOn, waiting.begin()->second.first, waiting.begin()->second.second);
                waiting.erase(waiting.begin());
                ++nextHandedOn;
            }
        }
    };
    for (int thread = 0; thread < jobSettings.threads; ++thread) jobs.addTask(dealTaker);
    try {
        jobs.finish();
    } catch (const SolveStopped&) {
        outcome.stopped = true;
    }
    // finish() has joined the threads, so no lock is needed here. Deals solved beyond a gap are
    // not counted, so this can be less than done.
    outcome.solved = nextHandedOn - start;
    return outcome;
}

DeclarerTricks solveDeclarers(const Deal& deal, const std::array<uint32_t, 5>& declarers,
                              uint64_t tableBytes, const StopFlag* stop) {
    DeclarerTricks tricks{};
    for (Strain strain = 0; strain < 5; ++strain) {
        if (declarers[strain] == 0) continue;
        std::array<bool, 4> wanted{};
        // Unpacks the seat bits: a mask of 5 asks for seats 0 and 2.
        for (Seat seat = 0; seat < 4; ++seat) wanted[seat] = (declarers[strain] >> seat) & 1;
        const StrainTricks strainTricks =
            solveDdSeats(deal, strain, wanted, tableBytes, nullptr, SearchMode::accelerated, stop);
        for (Seat seat = 0; seat < 4; ++seat)
            tricks[strain][seat] = static_cast<int8_t>(strainTricks[seat]);
    }
    return tricks;
}

std::array<int8_t, kNumCards> solveOpeningLeads(const Deal& deal, uint64_t tableBytes,
                                                const StopFlag* stop) {
    TranspositionTable table(SearchMode::accelerated, tableBytes);
    const TrickBounds bounds = solvePlayPosition(deal, PlayRecord{}, table, {}, stop);
    std::array<int8_t, kNumCards> tricks;
    // -1 marks a card not held, since 0 is a real result for a lead.
    tricks.fill(-1);
    const Seat leader = nextSeat(deal.declarer);
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] == leader) tricks[card] = static_cast<int8_t>(bounds.cards[card].lower);
    return tricks;
}
