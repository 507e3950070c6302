#include "analysis/ddtable.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <thread>

#include "solver/driver.h"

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

namespace {

// The strains shared out among kStrainPoolThreads threads, the calling thread one of them: each
// takes the next strain not yet taken until none is left or one has failed, and a helper that
// cannot be started leaves its share to the others.
std::array<StrainTricks, 5> solveStrainsInPool(const Deal& deal, DdSolveStats* stats,
                                               SearchMode mode, uint64_t budgetBytes,
                                               const StopFlag* stop) {
    // The tables that exist at once together keep to the budget.
    const uint64_t strainBudget = budgetBytes / kStrainPoolThreads;
    std::array<StrainTricks, 5> tricks{};
    std::array<DdSolveStats, 5> work{};
    std::array<std::exception_ptr, 5> failures{};
    std::atomic<Strain> nextStrain = 0;
    std::atomic<bool> failed = false;
    const auto solveStrains = [&] {
        for (Strain strain; !failed && (strain = nextStrain.fetch_add(1)) < 5;) {
            try {
                tricks[strain] =
                    solveDdStrain(deal, strain, strainBudget, &work[strain], mode, stop);
            } catch (...) {
                failures[strain] = std::current_exception();
                failed = true;
            }
        }
    };
    std::array<std::thread, kStrainPoolThreads - 1> helpers;
    for (std::thread& helper : helpers) {
        try {
            helper = std::thread(solveStrains);
        } catch (const std::exception&) {
        }
    }
    solveStrains();
    for (std::thread& helper : helpers)
        if (helper.joinable()) helper.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (stats)
        for (const DdSolveStats& strain : work) {
            stats->work += strain.work;
            stats->peakEntries = std::max(stats->peakEntries, strain.peakEntries);
            stats->peakBytes = std::max(stats->peakBytes, strain.peakBytes);
        }
    return tricks;
}

}  // namespace

DdTable solveDdTable(Deal deal, DdSolveStats* stats, SearchMode mode, uint64_t budgetBytes,
                     const StopFlag* stop, StrainThreads threads) {
    std::array<StrainTricks, 5> tricks{};
    if (threads == StrainThreads::pool) {
        tricks = solveStrainsInPool(deal, stats, mode, budgetBytes, stop);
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
