// The par contract: the result of perfect bidding by both sides with all four hands in view,
// valued by duplicate scoring under the dealer and vulnerability of the board number.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include "model/cards.h"

// score is from the declaring side's view; 0 means passed out, and the other fields are then unused.
struct ParResult {
    int32_t level = 0;
    Strain strain = 0;
    Seat declarer = 0;
    int32_t tricks = 0;
    int32_t score = 0;
};

inline constexpr int32_t kNumContracts = 35;

// One side's best way to play a contract: its declarer and its score from the side's own view.
struct SideContract {
    int32_t score = 0;
    Seat declarer = 0;
};

// Indexed [side][contract index]; entry 0 of each side (no contract) is never filled.
using SideContractTable = std::array<std::array<SideContract, kNumContracts + 1>, 2>;

// Any int32 board number maps into the 16-board cycle: board b + 16 is dealt and scored like
// board b, so board 0 is board 16 and board -3 is board 13.
Seat boardDealer(int32_t board);
bool boardVulnerable(int32_t board, int32_t side);

// What the auction and the scoring depend on: the dealer, and the vulnerability of N/S and of E/W.
struct BoardConditions {
    Seat dealer = 0;
    std::array<bool, 2> vulnerable{};
};
// The conditions of a board number by the 16-board cycle.
BoardConditions boardConditions(int32_t board);
// The vulnerability as PBN's Vulnerable tag names it: "None", "NS", "EW" or "All".
const char* vulnerabilityName(const BoardConditions& conditions);

// Duplicate score of a contract that needs level + 6 tricks: undoubled when made, doubled when
// defeated.
int32_t contractScore(Strain strain, int32_t level, int32_t tricks, bool vulnerable);

// The seat of the side that comes first clockwise from the dealer, the dealer included.
Seat firstBidder(int32_t side, Seat dealer);
// (b - a) mod 4: a seat's place in the auction is seatDistance(dealer, seat).
constexpr int32_t seatDistance(Seat a, Seat b) { return (b - a) & 3; }
// Contracts in auction order, 1C = 1 .. 7N = 35; 0 stands for no contract.
constexpr int32_t contractIndex(int32_t level, Strain strain) { return (level - 1) * 5 + strain + 1; }

SideContractTable sideContracts(const BoardConditions& conditions, const DdTable& table);
SideContractTable sideContracts(int32_t board, const DdTable& table);
void findParContract(const BoardConditions& conditions, const DdTable& table, ParResult& result);
void findParContract(int32_t board, const DdTable& table, ParResult& result);
// Every par contract under the conditions, given the one findParContract found, in auction
// order: each contract of the par score that neither side would outbid, at the lowest such
// level of its side and strain, by its declarer and then by the partner when the partner takes
// as many tricks there and the other side would not take the contract from the partner either.
// Empty when passed out; the par found, alone, should the search ever miss it.
std::vector<ParResult> everyParContract(const BoardConditions& conditions, const DdTable& table,
                                        const ParResult& par);
// The par score seen from N/S: positive when N/S gain, 0 when passed out.
int32_t northSouthScore(const ParResult& result);
// Writes the contract, its result and declarer ("4S= S", "5HX-1 N"), or "Passed Out"; no line end.
std::ostream& printParContract(std::ostream& out, const ParResult& result);
// Writes the contract, declarer and score from N/S's view ("4S= S. N/S +420"), or "Passed Out";
// no line end.
std::ostream& printParResult(std::ostream& out, const ParResult& result);
