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
// `report` (may be empty) after each narrowing step. Once `stop` is set, the solve throws
// SolveStopped soon after.
TrickBounds solvePlayPosition(const Deal& deal, const PlayRecord& record,
                              TranspositionTable& table, const BoundsReport& report = {},
                              const StopFlag* stop = nullptr);
// Writes the ranges so far: overall, then of each card playable in `view`.
void showPlayBounds(const PlayView& view, const TrickBounds& bounds);
std::ostream& printBoundRange(std::ostream& out, const BoundPair& pair);
