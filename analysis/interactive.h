// Interactive play: the ranges of the side to play and of each legal card, narrowing while the
// solver works, then the next card read from standard input.
#pragma once

#include <ostream>

#include "model/cards.h"
#include "solver/driver.h"

// Runs until standard input ends; then writes a line end and returns.
void runInteractivePlay(const Deal& deal, SearchMode mode = SearchMode::accelerated);
// The solve interactive play makes of the position the cards played lead to: the tricks the
// side to play takes from the trick in progress on, overall and after each legal card, with
// `callback` (may be null) after each narrowing step. `bounds.view` is the caller's. Once
// `stop` is set, the solve throws SolveStopped soon after.
void solvePlayPosition(const Deal& deal, const PlayRecord& record, TranspositionTable& table,
                       BoundsCallback callback, TrickBounds& bounds,
                       const StopFlag* stop = nullptr);
int32_t showPlayBounds(TrickBounds* bounds);
std::ostream& printBoundRange(std::ostream& out, const BoundPair& pair);
