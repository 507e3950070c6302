#include "analysis/par.h"

#include <algorithm>

#include "analysis/scoring.h"

namespace {

// Vulnerability of N/S and of E/W by position in the cycle: bit p is board p + 1.
constexpr uint32_t kVulnerableMasks[2] = {0x5A5A, 0x936C};

// (board - 1) mod 16, floored, so that negative boards join the cycle; computed without
// forming board - 1, which overflows for the lowest int32.
constexpr int32_t cyclePosition(int32_t board) { return (board % 16 + 15) % 16; }

// A score from one side's view, seen from N/S.
constexpr int32_t fromNorthSouth(int32_t side, int32_t score) { return side == 0 ? score : -score; }

}  // namespace

Seat boardDealer(int32_t board) { return cyclePosition(board) & 3; }

bool boardVulnerable(int32_t board, int32_t side) {
    return (kVulnerableMasks[side] >> cyclePosition(board)) & 1;
}

int32_t contractScore(Strain strain, int32_t level, int32_t tricks, bool vulnerable) {
    return duplicateScore(strain, level, tricks < level + 6 ? 1 : 0, tricks, vulnerable);
}

Seat firstBidder(int32_t side, Seat dealer) {
    return sideOf(dealer) == side ? dealer : nextSeat(dealer);
}

BoardConditions boardConditions(int32_t board) {
    return {boardDealer(board), {boardVulnerable(board, 0), boardVulnerable(board, 1)}};
}

const char* vulnerabilityName(const BoardConditions& conditions) {
    constexpr const char* kNames[2][2] = {{"None", "EW"}, {"NS", "All"}};
    return kNames[conditions.vulnerable[0]][conditions.vulnerable[1]];
}

SideContractTable sideContracts(int32_t board, const DdTable& table) {
    return sideContracts(boardConditions(board), table);
}

SideContractTable sideContracts(const BoardConditions& conditions, const DdTable& table) {
    SideContractTable contracts{};
    for (int32_t side = 0; side < 2; ++side) {
        const Seat first = firstBidder(side, conditions.dealer);
        const Seat partner = partnerOf(first);
        const bool vulnerable = conditions.vulnerable[side];
        for (Strain strain = 0; strain < 5; ++strain) {
            const int32_t firstTricks = table[first * 5 + strain];
            const int32_t partnerTricks = table[partner * 5 + strain];
            // On equal tricks the first bidder declares.
            const Seat declarer = partnerTricks > firstTricks ? partner : first;
            const int32_t tricks = std::max(firstTricks, partnerTricks);
            for (int32_t level = 1; level <= 7; ++level)
                contracts[side][contractIndex(level, strain)] = {
                    contractScore(strain, level, tricks, vulnerable), declarer};
        }
    }
    return contracts;
}

void findParContract(int32_t board, const DdTable& table, ParResult& result) {
    findParContract(boardConditions(board), table, result);
}

void findParContract(const BoardConditions& conditions, const DdTable& table, ParResult& result) {
    const Seat dealer = conditions.dealer;
    const SideContractTable contracts = sideContracts(conditions, table);
    int32_t contract = 0;   // the standing contract's index
    int32_t nsResult = 0;   // its score seen from N/S
    Seat declarer = kNoSeat;
    for (;;) {
        bool changed = false;
        // Each side bids the lowest contract above the standing one that gives it the best
        // result, if that beats letting the standing contract be played.
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t start = contract;
            for (int32_t index = start + 1; index <= kNumContracts; ++index) {
                const SideContract& bid = contracts[side][index];
                if (bid.score > fromNorthSouth(side, nsResult)) {
                    nsResult = fromNorthSouth(side, bid.score);
                    contract = index;
                    declarer = bid.declarer;
                    changed = true;
                }
            }
        }
        if (!changed) break;
        // The other side may take the same contract itself, if playing it serves it better than
        // defending and its declarer comes earlier in the auction.
        const int32_t side = sideOf(declarer);
        const int32_t other = 1 - side;
        const SideContract& rival = contracts[other][contract];
        if (rival.score > -contracts[side][contract].score &&
            seatDistance(dealer, rival.declarer) < seatDistance(dealer, declarer)) {
            declarer = rival.declarer;
            nsResult = fromNorthSouth(other, rival.score);
        }
    }
    if (contract == 0) {
        result = ParResult{};
        return;
    }
    result.level = (contract - 1) / 5 + 1;
    result.strain = (contract - 1) % 5;
    result.declarer = declarer;
    result.tricks = table[declarer * 5 + result.strain];
    result.score = contracts[sideOf(declarer)][contract].score;
}

std::vector<ParResult> everyParContract(const BoardConditions& conditions, const DdTable& table,
                                        const ParResult& par) {
    if (par.score == 0) return {};
    const int32_t target = northSouthScore(par);
    const SideContractTable contracts = sideContracts(conditions, table);
    const auto northSouthValue = [&](int32_t side, int32_t index) {
        return fromNorthSouth(side, contracts[side][index].score);
    };
    std::array<std::array<bool, 5>, 2> listed{};
    std::vector<ParResult> found;
    for (int32_t index = 1; index <= kNumContracts; ++index) {
        const Strain strain = (index - 1) % 5;
        for (int32_t side = 0; side < 2; ++side) {
            if (listed[side][strain] || northSouthValue(side, index) != target) continue;
            bool outbid = false;
            for (int32_t above = index + 1; above <= kNumContracts && !outbid; ++above)
                outbid = northSouthValue(0, above) > target || northSouthValue(1, above) < target;
            if (outbid) continue;
            const SideContract& own = contracts[side][index];
            const SideContract& rival = contracts[1 - side][index];
            // The other side takes the same contract when it serves it better and its declarer
            // bids before this one.
            const auto takenFrom = [&](Seat declarer) {
                return rival.score > -own.score && seatDistance(conditions.dealer, rival.declarer) <
                                                       seatDistance(conditions.dealer, declarer);
            };
            if (takenFrom(own.declarer)) continue;
            listed[side][strain] = true;
            const int32_t level = (index - 1) / 5 + 1;
            const int32_t tricks = table[own.declarer * 5 + strain];
            found.push_back({level, strain, own.declarer, tricks, own.score});
            // On equal tricks the declarer found is the side's first bidder, so the partner
            // comes later in the auction and is checked against the other side again.
            const Seat partner = partnerOf(own.declarer);
            if (table[partner * 5 + strain] == tricks && !takenFrom(partner))
                found.push_back({level, strain, partner, tricks, own.score});
        }
    }
    if (found.empty()) found.push_back(par);
    return found;
}

int32_t northSouthScore(const ParResult& result) {
    return fromNorthSouth(sideOf(result.declarer), result.score);
}

std::ostream& printParContract(std::ostream& out, const ParResult& result) {
    if (result.score == 0) return out << "Passed Out";
    out << result.level << strainChar(result.strain);
    if (result.score < 0) out << 'X';
    const int32_t extra = result.tricks - (result.level + 6);
    if (extra == 0)
        out << '=';
    else if (extra < 0)
        out << '-' << -extra;
    else
        out << '+' << extra;
    return out << ' ' << seatChar(result.declarer);
}

std::ostream& printParResult(std::ostream& out, const ParResult& result) {
    printParContract(out, result);
    if (result.score == 0) return out;
    const int32_t nsScore = northSouthScore(result);
    return nsScore >= 0 ? out << ". N/S +" << nsScore : out << ". E/W +" << -nsScore;
}
