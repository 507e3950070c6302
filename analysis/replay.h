// Replay of the cards played so far into the state of play and the legal cards.
#pragma once

#include <string>

#include "model/cards.h"

// Fills every field of `view` from the deal and the cards played, replayed from the opening lead.
void replayPlay(const Deal& deal, const PlayRecord& record, PlayView& view);

// Why the seat to play may not play `card`, a card of the deal, in the state of play `view`
// ("SQ has been played already", "SQ is not in North's hand", "North must follow suit");
// empty when it may.
std::string playRefusal(const Deal& deal, const PlayView& view, Card card);
