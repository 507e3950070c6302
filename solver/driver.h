// The solver driver: turns the search's yes/no answers into trick bounds by bisection, for the
// position and, on request, for every legal card, reporting each narrowing step.
#pragma once

#include <array>
#include <cstdint>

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
    PlayView* view;  // the view of the same position, for the callback; the driver ignores it
};

// Called after each narrowing step; answering 0 stops the driver.
using BoundsCallback = int32_t (*)(TrickBounds* bounds);

constexpr bool isSettled(const BoundPair& pair) { return pair.upper == pair.lower + 1; }

// Narrows `bounds.overall` (and with `refineEach` the pair of every legal card) to the exact
// number of tricks that the side of the seat to play takes from the trick in progress on.
// The caller sets `overall` to upper = tricks left + 1, lower = 0 beforehand. `callback` may
// be null. When `work` is given, the search work done is added to it. Without a callback, a
// `guess` of the result (0 for none) makes the targets step by one from it instead of halving
// the range: no one sees the order of the steps then, and the costly searches are those next
// to the result, which both orders make. Once `stop` is set (by another thread), the solve
// throws SolveStopped soon after, leaving `bounds` as far as they were narrowed.
void solveBounds(const Deal& deal, const PlayRecord& record, TranspositionTable& table,
                 BoundsCallback callback, TrickBounds& bounds, bool refineEach,
                 SearchCounters* work = nullptr, int32_t guess = 0,
                 const StopFlag* stop = nullptr);

void markReached(Card card, CardSet group, TrickBounds& bounds, int32_t tricks);
void markUnreached(Card card, CardSet group, TrickBounds& bounds, int32_t tricks);
