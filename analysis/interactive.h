// The solve of a position in play: what interactive play shows and the library's Game gives.
#pragma once

#include "model/cards.h"
#include "solver/driver.h"

// The tricks the side to play takes from the trick in progress on, in the position the cards
// played lead to, overall and after each legal card, with `report` (may be empty) after each
// narrowing step. Once `stop` is set, the solve throws SolveStopped soon after.
TrickBounds solvePlayPosition(const Deal& deal, const PlayRecord& record,
                              TranspositionTable& table, const BoundsReport& report = {},
                              const StopFlag* stop = nullptr);
