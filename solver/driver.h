// The solver driver: turns the search's yes/no answers into trick bounds by bisection, for the
// position and, on request, for every legal card, reporting each narrowing step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "model/cards.h"
#include "solver/stop.h"
#include "solver/transtable.h"

// Half-open trick bounds: the side reaches `lower` and does not reach `upper`.
struct BoundPair {
    int32_t upper;
    int32_t lower;
};

struct TrickBounds {
    BoundPair overall;
    std::array<BoundPair, kNumCards> cards;
};

// Called after each narrowing step with the bounds so far; answering false stops the driver.
using BoundsReport = std::function<bool(const TrickBounds& bounds)>;

constexpr bool isSettled(const BoundPair& pair) { return pair.upper == pair.lower + 1; }

// What a solve asks beyond the position: whether to narrow the pair of every legal card too,
// whom to report each narrowing step to (none when empty), where to add the search work done,
// a guess of the result (0 for none) and a stop flag.
struct BoundsRequest {
    bool refineEach = false;
    BoundsReport report = {};
    SearchCounters* work = nullptr;
    int32_t guess = 0;
    const StopFlag* stop = nullptr;
};

// The exact number of tricks that the side of the seat to play takes from the trick in
// progress on (and with `refineEach`, after each legal card), narrowed from 0 to every trick
// left. Without a report, a `guess` of the result makes the targets step by one from it instead
// of halving the range: no one sees the order of the steps then, and the costly searches are
// those next to the result, which both orders make. A report answering false ends the solve
// with the bounds as far as they were narrowed. Once `stop` is set (by another thread), the
// solve throws SolveStopped soon after.
TrickBounds solveBounds(const Deal& deal, const PlayRecord& record, TranspositionTable& table,
                        const BoundsRequest& request = {});

// Whether the side of the seat to play takes at least `target` tricks from the trick in progress
// on: one search, the cheapest question the solver answers. Once `stop` is set, the search
// throws SolveStopped soon after.
bool reachesTarget(const Deal& deal, const PlayRecord& record, TranspositionTable& table, int32_t target,
                   const StopFlag* stop = nullptr);

void markReached(Card card, CardSet group, TrickBounds& bounds, int32_t tricks);
void markUnreached(Card card, CardSet group, TrickBounds& bounds, int32_t tricks);
