#include "analysis/ddtable.h"

#include <algorithm>

#include "solver/driver.h"

namespace {

// A first guess of the tricks of the side of `seat`: its share of the honour points, in
// tricks, rounded, and in a trump strain half its trumps beyond the other side's (0, which
// asks for no guess, when no honour is dealt).
int32_t pointsGuess(const Deal& deal, Seat seat) {
    int32_t own = 0, all = 0, trumpLead = 0;
    for (Card card = 0; card < kNumCards; ++card) {
        if (deal.holder[card] == kNoSeat) continue;
        const int32_t points = std::max(0, rankOf(card) - 8);
        all += points;
        const bool ours = sideOf(deal.holder[card]) == sideOf(seat);
        if (ours) own += points;
        if (suitOf(card) == deal.trumps) trumpLead += ours ? 1 : -1;
    }
    if (all == 0) return 0;
    const int32_t tricks = dealtTricks(deal);
    const int32_t guess = (2 * tricks * own + all) / (2 * all) +
                          (deal.trumps == kNoTrumps ? 0 : trumpLead / 2);
    return std::clamp(guess, 0, tricks);
}

}  // namespace

StrainTricks solveDdSeats(Deal deal, Strain strain, const std::array<bool, 4>& wanted, uint64_t budgetBytes,
                          DdSolveStats* stats, SearchMode mode, const StopFlag* stop) {
    const PlayRecord noPlay{};
    StrainTricks tricks = {-1, -1, -1, -1};
    TranspositionTable transpositions(mode, budgetBytes);
    const int32_t dealTricks = dealtTricks(deal);
    deal.trumps = strain;
    for (Seat seat = 0; seat < 4; ++seat) {
        if (!wanted[seat]) continue;
        deal.declarer = seat;
        // The bounds count the defenders' tricks: the opening leader's side is to play. They
        // usually take what they take against the declarer's partner, or what they make
        // themselves as the first declarer: the search's first target, when that one is known;
        // for the first declarer, a guess from the honour points and the trumps.
        const int32_t known = seat == 0 ? -1 : seat == 1 ? tricks[0] : tricks[seat - 2];
        const int32_t guess = known < 0   ? pointsGuess(deal, nextSeat(seat))
                              : seat == 1 ? known
                                          : dealTricks - known;
        const TrickBounds bounds = solveBounds(
            deal, noPlay, transpositions,
            {.work = stats ? &stats->work : nullptr,
             .guess = mode == SearchMode::accelerated ? guess : 0,
             .stop = stop});
        tricks[seat] = dealTricks - bounds.overall.lower;
    }
    if (stats) {
        stats->peakEntries = std::max(stats->peakEntries, transpositions.entryCount());
        stats->peakBytes = std::max(stats->peakBytes, transpositions.peakBytes());
    }
    return tricks;
}

StrainTricks solveDdStrain(Deal deal, Strain strain, uint64_t budgetBytes, DdSolveStats* stats,
                           SearchMode mode, const StopFlag* stop) {
    return solveDdSeats(deal, strain, {true, true, true, true}, budgetBytes, stats, mode, stop);
}

DdTable solveDdTable(Deal deal, DdSolveStats* stats, SearchMode mode, uint64_t budgetBytes) {
    DdTable table{};
    for (Strain strain = 0; strain < 5; ++strain) {
        const StrainTricks tricks = solveDdStrain(deal, strain, budgetBytes, stats, mode);
        for (Seat seat = 0; seat < 4; ++seat) table[seat * 5 + strain] = tricks[seat];
    }
    return table;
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
