// The double-dummy table of all twenty declarer/strain pairs, and the par line after it.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>

#include "model/cards.h"
#include "solver/position.h"

// The search work of one table: nodes over all twenty solves, and the largest transposition
// table of the five strains.
struct DdSolveStats {
    SearchCounters work;
    uint64_t peakEntries = 0;
    uint64_t peakBytes = 0;
};

// Declarer's tricks for every seat as declarer in every strain (the deal's declarer and trumps
// are ignored): strain by strain, one table per strain shared by its four declarers.
DdTable solveDdTable(Deal deal, DdSolveStats* stats = nullptr,
                     SearchMode mode = SearchMode::accelerated);

// Writes the table rows N, S, E, W of the deal and the par line under its board number.
void runParAnalysis(Deal deal);
// The rows N, S, E, W with a line end between them and none after the last.
std::ostream& printDdTable(std::ostream& out, const DdTable& table);
// One seat's cells C, D, H, S, N: the level made, or "-" below seven tricks; no line end.
void printDdRow(std::ostream& out, std::span<const int32_t, 5> row);
