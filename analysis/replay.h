// Replay of the cards played so far into the state of play and the legal cards.
#pragma once

#include "model/cards.h"

// Fills every field of `view` from the deal and the cards played, replayed from the opening lead.
void replayPlay(const Deal& deal, const PlayRecord& record, PlayView& view);
