// The double-dummy table of all twenty declarer/strain pairs, and its rows as the par report
// prints them.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <span>

#include "model/cards.h"
#include "solver/search.h"
#include "solver/stop.h"
#include "solver/transtable.h"

// The search work of one table: nodes over all twenty solves, and the largest transposition
// table of the five strains.
struct DdSolveStats {
    SearchCounters work;
    uint64_t peakEntries = 0;
    uint64_t peakBytes = 0;
};

// The threads of one deal's table wherever it is solved on its own (StrainJobs does it): five
// would take the wall time down a little further, but five tables crowd each other out of the
// processor's shared cache, and on a large deal the processor time then grows by a tenth or
// more; with three it stays as it was.
inline constexpr int kStrainPoolThreads = 3;

// Declarer's tricks for every seat as declarer in every strain (the deal's declarer and trumps
// are ignored) on the calling thread: strain by strain, one table per strain shared by its four
// declarers, so that only one table of at most `budgetBytes` exists at a time.
DdTable solveDdTable(Deal deal, DdSolveStats* stats = nullptr,
                     SearchMode mode = SearchMode::accelerated,
                     uint64_t budgetBytes = TranspositionTable::kDefaultBudgetBytes);

// Declarer's tricks by seat in one strain: the four declarers share one table of at most
// `budgetBytes`, freed on return. Strains are independent of each other, so each may be solved
// on a thread of its own. Once `stop` is set, the solve throws SolveStopped soon after.
using StrainTricks = std::array<int32_t, 4>;
// The same for the declarers `wanted` only; the others' tricks are -1.
StrainTricks solveDdSeats(Deal deal, Strain strain, const std::array<bool, 4>& wanted,
                          uint64_t budgetBytes = TranspositionTable::kDefaultBudgetBytes,
                          DdSolveStats* stats = nullptr, SearchMode mode = SearchMode::accelerated,
                          const StopFlag* stop = nullptr);
StrainTricks solveDdStrain(Deal deal, Strain strain,
                           uint64_t budgetBytes = TranspositionTable::kDefaultBudgetBytes,
                           DdSolveStats* stats = nullptr,
                           SearchMode mode = SearchMode::accelerated,
                           const StopFlag* stop = nullptr);

// The rows N, S, E, W with a line end between them and none after the last.
std::ostream& printDdTable(std::ostream& out, const DdTable& table);
// One seat's cells C, D, H, S, N: the level made, or "-" below seven tricks; no line end.
void printDdRow(std::ostream& out, std::span<const int32_t, 5> row);
