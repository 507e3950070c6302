// Replay of the cards played so far into the state of play and the legal cards.
#pragma once

#include <string>

#include "model/cards.h"

// Fills every field of `view` from the deal and the cards played, replayed from the opening lead.
void replayPlay(const Deal& deal, const PlayRecord& record, PlayView& view);

// Why the seat to play of `view` may not play `card` of the deal now ("North must follow
// suit"), or empty when it may.
std::string playRefusal(const Deal& deal, const PlayView& view, Card card);
