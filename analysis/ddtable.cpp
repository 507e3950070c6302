#include "analysis/ddtable.h"

#include <algorithm>
#include <iostream>

#include "analysis/par.h"
#include "solver/driver.h"
#include "solver/transtable.h"

DdTable solveDdTable(Deal deal, DdSolveStats* stats, SearchMode mode) {
    const PlayRecord noPlay{};
    TrickBounds bounds{};
    DdTable table{};
    for (Strain strain = 0; strain < 5; ++strain) {
        // The four declarers of a strain share one table; it is freed before the next strain.
        TranspositionTable transpositions(mode);
        for (Seat seat = 0; seat < 4; ++seat) {
            deal.trumps = strain;
            deal.declarer = seat;
            bounds.overall = {14, 0};
            // The bounds count the defenders' tricks: the opening leader's side is to play.
            // They usually take what they take against the declarer's partner, or what they
            // make themselves as the first declarer: the search's first target.
            const int32_t guess = seat == 0   ? 0
                                  : seat == 1 ? table[strain]
                                              : 13 - table[(seat - 2) * 5 + strain];
            solveBounds(deal, noPlay, transpositions, nullptr, bounds, false,
                        stats ? &stats->work : nullptr,
                        mode == SearchMode::accelerated ? guess : 0);
            table[seat * 5 + strain] = 13 - bounds.overall.lower;
        }
        if (stats) {
            stats->peakEntries = std::max(stats->peakEntries, transpositions.entryCount());
            stats->peakBytes = std::max(stats->peakBytes, transpositions.peakBytes());
        }
    }
    return table;
}

void runParAnalysis(Deal deal) {
    const DdTable table = solveDdTable(deal);
    ParResult par;
    findParContract(deal.boardNumber, table, par);
    printDdTable(std::cout, table) << std::endl;
    std::cout << "Par: ";
    printParResult(std::cout, par) << std::endl;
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
