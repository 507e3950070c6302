// The calls: a deal's table, the tables of many deals on many threads, par, and the values of a
// position. Every call may run on any number of threads at once; nothing is shared between calls.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tenace/export.h"
#include "tenace/types.h"

namespace tenace {

// Set from any thread to end the long calls that were given it: they throw Cancelled within
// about a millisecond. A token stays set until reset.
class CancelToken {
  public:
    void cancel() noexcept { flag_.store(true); }
    void reset() noexcept { flag_.store(false); }
    bool cancelled() const noexcept { return flag_.load(); }
    const std::atomic<bool>& flag() const noexcept { return flag_; }

  private:
    std::atomic<bool> flag_{false};
};

// The tools' budget of a table too: ordinary deals fill a few MiB, and a deal rich in voids
// that fills any budget is solved as fast in this much (a larger table saves it nodes but its
// misses cost as much).
inline constexpr uint64_t kDefaultTableBytes = uint64_t{224} << 20;
inline constexpr uint64_t kMinimumTableBytes = uint64_t{1} << 20;

// What every long call takes. A transposition table that reaches its budget frees entries and
// the search goes on, so answers stay exact; a budget below kMinimumTableBytes is refused.
struct SolveOptions {
    const CancelToken* cancel = nullptr;
    uint64_t tableBytes = kDefaultTableBytes;  // each table's budget: one per thread at work
};

// Declarer's tricks for every seat and strain: the five strains on three threads, as solveTables
// would solve them, each thread with a table of `tableBytes`.
TENACE_API Table solveTable(const Deal& deal, const SolveOptions& options = {});

// The cells of the deal's table for the strains and declarers given only, each cell as
// solveTable solves it and the others -1 (kUnsolvedCell): the strains one after another on the
// calling thread, each strain's declarers sharing one table.
inline constexpr int8_t kUnsolvedCell = -1;
TENACE_API Table solveTable(const Deal& deal, std::span<const Strain> strains,
                            std::span<const Seat> declarers, const SolveOptions& options = {});

// Whether the declarer takes at least `tricks` (0 to the deal's tricks) with `trumps` against
// best defence, from the deal's lead: one search for that target, cheaper than the table
// cell's value.
TENACE_API bool makes(const Deal& deal, Strain trumps, Seat declarer, int tricks,
                      const SolveOptions& options = {});

// Called after each deal's table is done with the number done and the total; calls come one
// at a time, from the thread that finished the deal. An exception it throws ends the call and
// is passed on.
using Progress = std::function<void(size_t done, size_t total)>;

// The tables of all deals, in their order, on `threads` threads (0: one per core), each
// solving one strain of one deal at a time.
TENACE_API std::vector<Table> solveTables(std::span<const Deal> deals, int threads = 0,
                                          const SolveOptions& options = {},
                                          const Progress& progress = {});

// The par result under the board number's dealer and vulnerability (the 16-board cycle; board
// 0 counts as board 16), or under the dealer and vulnerability given. The table of an ending has
// no par: InvalidInput.
TENACE_API Par par(const Table& table, int board);
TENACE_API Par par(const Table& table, Seat dealer, Vulnerability vulnerable);

// The values of the position that the cards played, from the opening lead by the deal's leader
// (Deal::leaderFor the declarer), lead to. A card that cannot be played then throws InvalidInput naming it.
TENACE_API PositionValues solvePosition(const Deal& deal, Strain trumps, Seat declarer,
                                        std::span<const Card> played,
                                        const SolveOptions& options = {});

// A position to solve: the cards played from the opening lead by the declarer's left-hand
// opponent.
struct PositionRequest {
    Deal deal;
    Strain trumps = Strain::NoTrumps;
    Seat declarer = Seat::North;
    std::vector<Card> played;
};

// The values of every position, in their order, on `threads` threads (0: one per core), as
// solvePosition gives them; `progress` as for solveTables, after each position. A card that
// cannot be played throws InvalidInput naming the position ("position 3, played card 2, ...").
TENACE_API std::vector<PositionValues> solvePositions(std::span<const PositionRequest> positions, int threads = 0,
                                                      const SolveOptions& options = {},
                                                      const Progress& progress = {});

}  // namespace tenace
