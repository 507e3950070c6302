// The peer double-dummy library (Debian's libdds) on one thread, for side-by-side figures.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <dds/dll.h>

#include "model/cards.h"

// The peer's entry points. The library is loaded when a run asks for it, not linked: at start-up
// it makes some 100 MiB resident, which would count in every other run's peak memory.
struct PeerLibrary {
    decltype(&SetMaxThreads) setMaxThreads = nullptr;
    decltype(&GetDDSInfo) getInfo = nullptr;
    decltype(&SolveBoard) solveBoard = nullptr;
    decltype(&CalcDDtable) calcDdTable = nullptr;
    decltype(&ErrorMessage) errorMessage = nullptr;
};

// Loads the peer library and restricts it to one thread; returns why that failed, empty when
// it succeeded. Loaded at run time, the library fails in its own clean-up at exit: a process
// that loaded it ends with endWithPeerLoaded.
std::string loadPeerOnOneThread(PeerLibrary& out);

// Flushes the output and ends the process with `status`, running no clean-up at exit.
[[noreturn]] void endWithPeerLoaded(int status);

// The peer's table from its twenty single solves and the nodes they report.
struct PeerSolves {
    DdTable table{};
    uint64_t nodes = 0;
};

// Declarer's tricks in every cell (of 13, or of an ending's fewer) from one peer solve per cell,
// strain by strain, the leaders
// of a strain in seat order sharing the peer's transposition table (as peer-nodes.txt was
// recorded); returns the peer's error message, empty on success.
std::string solveWithPeerSolves(const PeerLibrary& peer, const Deal& deal, PeerSolves& out);

// The same table from the peer's own table call; returns its error message, empty on success.
std::string solveWithPeerTable(const PeerLibrary& peer, const Deal& deal, DdTable& out);

// The tricks the side on lead takes in `deal`, an ending at a trick's lead (every hand holding
// the same number of cards, the seat after the declarer on lead), from one peer solve of the
// optimum, and the peer's nodes; returns the peer's error message, empty on success.
// The tricks the defenders take after each opening lead of `deal`'s declarer and trumps, by
// card, from one peer solve of every card (-1 for the cards the leader does not hold); returns
// the peer's error message, empty on success.
std::string solveLeadsWithPeer(const PeerLibrary& peer, const Deal& deal,
                               std::array<int, kNumCards>& tricks);

std::string solveEndingWithPeer(const PeerLibrary& peer, const Deal& deal, int& tricks,
                                uint64_t& nodes);
