/*
 * Translates our deals into the peer library's structures, calls it through entry points looked up
 * at run time, and turns its answers back into our card, seat and strain numbering.
 * loadPeerOnOneThread must succeed before any solve, since the solves call through the pointers it
 * fills. Each solve returns an empty string on success and otherwise the peer's own message, in
 * which case its output is not to be used.
 */
#include "bench/peer_solver.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The peer numbers suits spades, hearts, diamonds, clubs (0..3) and no trumps 4; its seats are
// ours; a holding has bit rank + 2 per card, two to ace.
int peerSuit(Suit suit) { return 3 - suit; }
// The suits mirror, 0 to 3 and 3 to 0, but no trumps lies outside that mirror and needs its own
// case.
int peerStrain(Strain strain) { return strain == kNoTrumps ? 4 : peerSuit(strain); }

// Works on both peer structures, as each indexes its holdings by seat and then suit. Bits are only
// added, so the holdings must start at zero. An ace, rank 12 here, sets bit 14.
template <typename Holdings>
void fillHoldings(const Deal& deal, Holdings& holdings) {
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] != kNoSeat)
            holdings[deal.holder[card]][peerSuit(suitOf(card))] |= 1u << (rankOf(card) + 2);
}

// The peer's position of `deal` with `strain` as trumps and `leader` to lead to a new trick.
struct deal peerPosition(const Deal& deal, Strain strain, Seat leader) {
    // The zeroing matters twice: fillHoldings only adds bits, and an all-zero current trick tells
    // the peer that no card has been played to it.
    struct deal position{};
    position.trump = peerStrain(strain);
    position.first = leader;
    fillHoldings(deal, position.remainCards);
    return position;
}

std::string errorText(const PeerLibrary& peer, int code) {
    char text[80];
    peer.errorMessage(code, text);
    return text;
}

template <typename Function>
bool findEntry(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(dlsym(library, name));
    return out != nullptr;
}

}  // namespace

std::string loadPeerOnOneThread(PeerLibrary& out) {
    // The handle is never closed, because the pointers in `out` are valid only while the library
    // stays loaded.
    void* library = dlopen(TENACE_PEER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return dlerror();
    if (!findEntry(library, "SetMaxThreads", out.setMaxThreads) ||
        !findEntry(library, "GetDDSInfo", out.getInfo) ||
        !findEntry(library, "SolveBoard", out.solveBoard) ||
        !findEntry(library, "CalcDDtable", out.calcDdTable) ||
        !findEntry(library, "ErrorMessage", out.errorMessage))
        return dlerror();
    out.setMaxThreads(1);
    DDSInfo info;
    // The thread count is read back rather than assumed, since figures from several threads would
    // not compare with ours.
    out.getInfo(&info);
    if (info.noOfThreads != 1)
        return "it runs " + std::to_string(info.noOfThreads) + " threads, not one";
    return "";
}

void endWithPeerLoaded(int status) {
    // std::_Exit does not flush the C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    std::_Exit(status);
}

std::string solveWithPeerSolves(const PeerLibrary& peer, const Deal& deal, PeerSolves& out) {
    out = PeerSolves{};
    const int32_t tricks = dealtTricks(deal);
    for (Strain strain = 0; strain < 5; ++strain)
        for (Seat leader = 0; leader < 4; ++leader) {
            const Seat declarer = (leader + 3) & 3;
            const struct deal position = peerPosition(deal, strain, leader);
            // Mode 1 searches afresh, mode 2 keeps the previous call's table: safe when only
            // the leader changes.
            futureTricks result{};
            const int status =
                peer.solveBoard(position, -1, 1, leader == 0 ? 1 : 2, &result, 0);
            if (status != RETURN_NO_FAULT) return errorText(peer, status);
            // The score belongs to the side on lead, so the declarer gets the remainder: 13 tricks
            // less a score of 4 stores 9.
            out.table[declarer * 5 + strain] = tricks - result.score[0];
            out.nodes += static_cast<uint64_t>(result.nodes);
        }
    return "";
}

std::string solveWithPeerTable(const PeerLibrary& peer, const Deal& deal, DdTable& out) {
    ddTableDeal cards{};
    fillHoldings(deal, cards.cards);
    ddTableResults results{};
    const int status = peer.calcDdTable(cards, &results);
    if (status != RETURN_NO_FAULT) return errorText(peer, status);
    for (Seat declarer = 0; declarer < 4; ++declarer)
        for (Strain strain = 0; strain < 5; ++strain)
            out[declarer * 5 + strain] = results.resTable[peerStrain(strain)][declarer];
    return "";
}

std::string solveEndingWithPeer(const PeerLibrary& peer, const Deal& deal, int& tricks,
                                uint64_t& nodes) {
    const struct deal position = peerPosition(deal, deal.trumps, nextSeat(deal.declarer));
    futureTricks result{};
    const int status = peer.solveBoard(position, -1, 1, 1, &result, 0);
    if (status != RETURN_NO_FAULT) return errorText(peer, status);
    // Unlike the table cells, this stays the count of the side on lead.
    tricks = result.score[0];
    nodes = static_cast<uint64_t>(result.nodes);
    return "";
}

std::string solveLeadsWithPeer(const PeerLibrary& peer, const Deal& deal,
                               std::array<int, kNumCards>& tricks) {
    const struct deal position = peerPosition(deal, deal.trumps, nextSeat(deal.declarer));
    futureTricks result{};
    // Solutions 3: every legal card, each entry a card and the lower ones equal to it.
    const int status = peer.solveBoard(position, -1, 3, 1, &result, 0);
    if (status != RETURN_NO_FAULT) return errorText(peer, status);
    tricks.fill(-1);
    for (int entry = 0; entry < result.cards; ++entry) {
        const Suit suit = 3 - result.suit[entry];
        // The entry's own rank joins its equals in one mask: a king with queen and jack equal sets
        // bits 13, 12 and 11, and all three cards get the same score.
        const int ranks = result.equals[entry] | (1 << result.rank[entry]);
        for (int rank = 2; rank <= 14; ++rank)
            if (ranks & (1 << rank)) tricks[makeCard(rank - 2, suit)] = result.score[entry];
    }
    return "";
}
