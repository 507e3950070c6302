// One board written as a hand-record file, PBN or LIN, for the readers of records/reader.h to read
// back: its number, dealer, vulnerability, deal, contract, auction, play, claim, players and
// event.
#pragma once

#include <string>

#include "records/record.h"

// What a board to write holds: `board`, `conditions`, `deal` and `details` of the record, and
// its contract, cards and claim in `play`. The cards must be a legal play of the deal under the
// contract's trumps, and the claim one the position after them can give.
//
// The auction is written only when it ends in the contract (readAuctionContract); otherwise it
// is left out, and LIN, whose contract is the auction's, gets the shortest auction for the
// contract instead: passes up to the declarer, the bid, a double by the next seat and a
// redouble by the declarer's partner as the contract has them, and three passes.

// A PBN game: the tags of the export roster ("?" where unknown), Dealer, Vulnerable, Deal,
// Declarer, Contract and Result (the claim, or the declarer's tricks once all 52 cards are
// played), then the auction and the play section, one trick a line in the columns from the
// opening leader, "-" for the cards of the last trick not played, and "*" after a play that
// stops short. Names and the event are written with \" and \\ for " and \.
std::string pbnBoardText(const BatchRecord& board);

// One LIN line: pn| (South, West, North, East), md| with the dealer and hands, ah|, sv|, the
// calls (mb|, "!" for an alerted one), the cards (pc|) and the claim (mc|); vg| holds the event.
// LIN separates its fields with | and its names with commas, so those characters in a name or
// the event are written as blanks.
std::string linBoardText(const BatchRecord& board);
