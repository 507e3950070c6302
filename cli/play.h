// Interactive play and the opening-lead analysis on a game of the library: the ranges of the
// side to play and of each legal card as the solve narrows them, and the leads as they settle.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "tenace/game.h"

// Each console game keeps one table of at most this for the whole deal.
inline constexpr uint64_t kPlayTableBytes = uint64_t{224} << 20;

// Solves the position, showing each narrowing step, then reads words from standard input
// until one is a card the seat to play may play ("restart" solves the position again from an
// empty table; any other word is refused with "Invalid play"), plays it and solves again.
// Runs until standard input ends; then writes a line end and returns.
void runInteractivePlay(tenace::Game& game);
// "Overall: " and the position's range, then each legal card's ("SA: 8-9  ") on one line.
void showPositionBounds(std::ostream& out, const tenace::PositionBounds& bounds);
// A range as the console writes it: "7" when settled, "7-9" otherwise.
std::ostream& operator<<(std::ostream& out, const tenace::TrickRange& range);

// The opening leads of the game's position, each written ("S2 10": the defenders' tricks
// after it) once its value settles, then the defenders' tricks with best play.
void runOpeningLeadAnalysis(tenace::Game& game);

// Writes each lead of the bounds whose value has settled and that it has not written yet.
class SettledLeads {
  public:
    void write(std::ostream& out, const tenace::PositionBounds& bounds);

  private:
    std::vector<tenace::Card> written_;
};
