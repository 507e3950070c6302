#include "analysis/ddtable.h"

#include <algorithm>
#include <iostream>

#include "analysis/strain_jobs.h"
#include "solver/driver.h"

void DdSolveStats::add(const DdSolveStats& other) {
    work += other.work;
    peakEntries = std::max(peakEntries, other.peakEntries);
    peakBytes = std::max(peakBytes, other.peakBytes);
}

StrainTricks solveDdStrain(Deal deal, Strain strain, uint64_t budgetBytes, DdSolveStats* stats,
                           SearchMode mode, const StopFlag* stop) {
    const PlayRecord noPlay{};
    StrainTricks tricks{};
    TranspositionTable transpositions(mode, budgetBytes);
    deal.trumps = strain;
    for (Seat seat = 0; seat < 4; ++seat) {
        deal.declarer = seat;
        // The bounds count the defenders' tricks: the opening leader's side is to play. They
        // usually take what they take against the declarer's partner, or what they make
        // themselves as the first declarer: the search's first target.
        const int32_t guess = seat == 0 ? 0 : seat == 1 ? tricks[0] : 13 - tricks[seat - 2];
        const TrickBounds bounds = solveBounds(
            deal, noPlay, transpositions,
            {.work = stats ? &stats->work : nullptr,
             .guess = mode == SearchMode::accelerated ? guess : 0,
             .stop = stop});
        tricks[seat] = 13 - bounds.overall.lower;
    }
    if (stats) {
        stats->peakEntries = std::max(stats->peakEntries, transpositions.entryCount());
        stats->peakBytes = std::max(stats->peakBytes, transpositions.peakBytes());
    }
    return tricks;
}

DdTable solveDdTable(Deal deal, DdSolveStats* stats, SearchMode mode, uint64_t budgetBytes,
                     const StopFlag* stop, StrainThreads threads) {
    std::array<StrainTricks, 5> tricks{};
    if (threads == StrainThreads::pool) {
        // The tables that exist at once together keep to the budget.
        StrainJobs jobs({kStrainPoolThreads, tableShare(budgetBytes, kStrainPoolThreads), mode,
                         stop});
        jobs.addDeal(deal, [&](const FinishedStrain& finished) {
            tricks[finished.strain] = *finished.tricks;
            if (stats) stats->add(finished.stats);
        });
        jobs.finish();
    } else {
        // One strain at a time, so that only one table exists at once.
        for (Strain strain = 0; strain < 5; ++strain)
            tricks[strain] = solveDdStrain(deal, strain, budgetBytes, stats, mode, stop);
    }
    DdTable table{};
    for (Strain strain = 0; strain < 5; ++strain)
        for (Seat seat = 0; seat < 4; ++seat) table[seat * 5 + strain] = tricks[strain][seat];
    return table;
}

void runParAnalysis(Deal deal) {
    const DdTable table = solveDdTable(deal, nullptr, SearchMode::accelerated,
                                       TranspositionTable::kDefaultBudgetBytes, nullptr,
                                       StrainThreads::pool);
    ParResult par;
    findParContract(deal.boardNumber, table, par);
    printParReport(std::cout, table, par);
}

std::ostream& printParReport(std::ostream& out, const DdTable& table, const ParResult& par) {
    printDdTable(out, table) << std::endl;
    out << "Par: ";
    return printParResult(out, par) << std::endl;
}

std::ostream& printDdTable(std::ostream& out, const DdTable& table) {
    constexpr Seat kRowOrder[4] = {0, 2, 1, 3};
    for (int32_t row = 0; row < 4; ++row) {
        const Seat seat = kRowOrder[row];
        if (row > 0) out << std::endl;
        out << seatChar(seat) << ' ';
        printDdRow(out, std::span<const int32_t, 5>(table.data() + seat * 5, 5));
    }
    return out;
}

void printDdRow(std::ostream& out, std::span<const int32_t, 5> row) {
    for (const int32_t tricks : row) {
        if (tricks < 7)
            out << '-';
        else
            out << tricks - 6;
    }
}
