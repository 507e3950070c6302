// The hand and card notations: a hand as spades.hearts.diamonds.clubs, a card as suit then rank.
#pragma once

#include <string>
#include <vector>

#include "model/cards.h"

using CardList = std::vector<Card>;

// The position of the letter, upper-cased (only a to z change), in `table`; -1 when absent.
int letterPosition(char letter, const char* table);

// The cards a hand text names, spades first, groups separated by '.', in the order named.
// A character that is neither '.' nor a rank letter, a '.' after the third, and every rank
// letter after the third '.' each give the entry -1.
CardList parseHand(const std::string& text);

// The card a token names (suit letter, then rank letter; later characters ignored), or -1.
Card parseCardToken(const std::string& token);
