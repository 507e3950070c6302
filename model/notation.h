// The hand and card notations: a hand as spades.hearts.diamonds.clubs, a card as suit then rank.
#pragma once

#include <array>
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

// The four hand texts by seat (North, East, South, West).
using HandTexts = std::array<std::string, 4>;

// What a deal's hands may hold: 13 cards each, or (an ending) the same number each, 1 to 13.
enum class HandSizes { thirteen, equal };

// Fills `deal.holder` from four hand texts; returns why they make no deal (a character that is
// no rank letter, a fifth suit, a hand of a size `sizes` refuses, a card in two hands), empty
// when they make one. The deal's other fields are left as they are.
std::string enterHands(const HandTexts& hands, Deal& deal, HandSizes sizes = HandSizes::thirteen);

// Why the hands `deal.holder` gives (a seat or kNoSeat for each card) make no deal of the
// sizes `sizes` takes, in enterHands's words ("North holds 2 cards, East 1: every hand holds as
// many cards"); empty when they make one.
std::string handSizesRefusal(const Deal& deal, HandSizes sizes = HandSizes::thirteen);

// A hand given as "-": the 13 cards the other three hands lack.
inline constexpr const char* kMissingHand = "-";

// As enterHands, but a ten may also be written "10", and one of the hands may be given as "-"
// and is then filled in from the other three, which must then hold 13 cards each. The given
// hands are judged first, so that a fault is named in the hand that has it.
// This is how every front end reads hands.
std::string readHands(const HandTexts& hands, Deal& deal, HandSizes sizes = HandSizes::thirteen);

// Splits a deal string "N:h h h h" (the letter names the seat of the first hand, the hands
// follow clockwise, separated by blanks) into hand texts by seat; returns why it is not one,
// empty when it is. The hands themselves are judged by enterHands.
std::string splitDealString(const std::string& text, HandTexts& hands);

// Reads a deal string into `deal` as readHands reads hands; a deal string of three hands leaves
// out the fourth, the one before its first seat. The string may come as PBN's tag,
// [Deal "N:..."]. Returns why it is no deal, empty when it is one.
// This is how every front end reads deal strings.
std::string readDealString(const std::string& text, Deal& deal,
                           HandSizes sizes = HandSizes::thirteen);

// The seat's name: "North", "East", "South" or "West".
const char* fullSeatName(Seat seat);

// A card's two-letter name, suit then rank: "SA".
std::string cardName(Card card);

// The cards as a hand text, spades.hearts.diamonds.clubs, each suit from its highest card down.
std::string handText(CardSet cards);
// The hand text of the cards that are not in `held`: the fourth hand of a deal given three.
std::string missingHand(CardSet held);

// The hand the seat holds as spades.hearts.diamonds.clubs, each suit from its highest card down.
std::string handString(const Deal& deal, Seat seat);

// The deal string, North first: "N:KQ76.642.T86.764 T.J95.A952.AKJT5 ...".
std::string dealString(const Deal& deal);
