// Tables of random endings entered as callers enter them, as deal strings of short hands read by
// the library, against independent evidence: the solver's reference mode on every ending, the
// brute-force search on the smallest, and the peer library where it is installed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "analysis/ddtable.h"
#include "model/notation.h"
#include "reference_solver.h"
#include "tenace/solve.h"
#ifdef TENACE_PEER
#include "bench/peer_solver.h"
#endif

namespace ending_tables {

inline constexpr size_t kEndings = 200;
// The brute-force search stays quick up to this many cards a hand.
inline constexpr int kMostBruteForceCards = 4;

// `kEndings` endings from a fixed seed, the i-th of 1 + i % mostCards cards a hand.
inline std::vector<Deal> randomEndings(int mostCards) {
    std::mt19937_64 rng(20261225);
    std::vector<Deal> endings(kEndings);
    for (size_t i = 0; i < kEndings; ++i) {
        std::array<Card, kNumCards> deck;
        std::iota(deck.begin(), deck.end(), 0);
        std::shuffle(deck.begin(), deck.end(), rng);
        endings[i].holder.fill(kNoSeat);
        const int cards = 1 + static_cast<int>(i % mostCards);
        for (int dealt = 0; dealt < 4 * cards; ++dealt) endings[i].holder[deck[dealt]] = dealt % 4;
    }
    return endings;
}

// The library's tables of the endings, each read from its deal string.
inline std::vector<tenace::Table> libraryTables(const std::vector<Deal>& endings) {
    std::vector<tenace::Deal> deals;
    for (const Deal& ending : endings) deals.push_back(tenace::Deal::parse(dealString(ending)));
    return tenace::solveTables(deals, 2);
}

// Declarer's tricks in every cell by brute force.
inline DdTable bruteForceTable(Deal deal) {
    DdTable table{};
    for (Strain strain = 0; strain < 5; ++strain)
        for (Seat declarer = 0; declarer < 4; ++declarer) {
            deal.trumps = strain;
            deal.declarer = declarer;
            const reference::Play play = reference::replay(deal, PlayRecord{});
            table[declarer * 5 + strain] = dealtTricks(deal) - reference::bestTricks(play);
        }
    return table;
}

inline void expectSameTable(const tenace::Table& ours, const DdTable& theirs, const Deal& ending,
                            const char* whose) {
    EXPECT_EQ(ours.dealTricks, dealtTricks(ending)) << dealString(ending);
    for (int cell = 0; cell < 20; ++cell)
        EXPECT_EQ(ours.cells[cell], theirs[cell])
            << whose << ", " << dealString(ending) << ": declarer " << seatChar(cell / 5)
            << ", strain " << strainChar(cell % 5);
}

// Every ending's library table equals the reference mode's (and the brute force's where quick).
inline void expectReferenceTables(int mostCards) {
    const std::vector<Deal> endings = randomEndings(mostCards);
    const std::vector<tenace::Table> tables = libraryTables(endings);
    for (size_t i = 0; i < endings.size(); ++i) {
        expectSameTable(tables[i], solveDdTable(endings[i], nullptr, SearchMode::reference),
                        endings[i], "reference mode");
        if (dealtTricks(endings[i]) <= kMostBruteForceCards)
            expectSameTable(tables[i], bruteForceTable(endings[i]), endings[i], "brute force");
    }
}

// Every ending's library table equals the peer library's, one peer solve per cell.
inline void expectPeerTables(int mostCards) {
#ifdef TENACE_PEER
    PeerLibrary peer;
    const std::string failure = loadPeerOnOneThread(peer);
    ASSERT_EQ(failure, "") << "loading the peer library";
    const std::vector<Deal> endings = randomEndings(mostCards);
    const std::vector<tenace::Table> tables = libraryTables(endings);
    for (size_t i = 0; i < endings.size(); ++i) {
        PeerSolves solves;
        ASSERT_EQ(solveWithPeerSolves(peer, endings[i], solves), "") << dealString(endings[i]);
        expectSameTable(tables[i], solves.table, endings[i], "peer library");
    }
#else
    (void)mostCards;
    GTEST_SKIP() << "the peer library (libdds-dev) is not installed";
#endif
}

}  // namespace ending_tables
