// Interactive play: the ranges of the side to play and of each legal card, narrowing while the
// solver works, then the next card read from standard input.
#pragma once

#include <ostream>

#include "model/cards.h"
#include "solver/driver.h"

// Runs until standard input ends; then writes a line end and returns.
void runInteractivePlay(const Deal& deal, SearchMode mode = SearchMode::accelerated);
int32_t showPlayBounds(TrickBounds* bounds);
std::ostream& printBoundRange(std::ostream& out, const BoundPair& pair);
