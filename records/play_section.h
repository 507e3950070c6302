// PBN's contract and play section: [Contract] and [Declarer], then [Play] naming the opening
// leader with one trick a line, each in the fixed column order that starts at the tag's seat,
// and [Result], which completes a play that ends in a claim.
#pragma once

#include "records/record.h"

// The game's contract and play. A game without a [Contract] (or with "Pass") has none; a play
// section is read only under a contract. Within it, "-" (or "--") stands for a card not played,
// "*" ends the play and "+" ends what is recorded of it (the tricks of [Result] then stand as a
// claim), and [Note] tags among its lines are passed over; a card noted as a revoke (^R, on it or after it) ends the play before it with an
// error; other notes (=1=), annotations ($1, ^L) and the suffixes ! and ? are passed over, and
// so are comments. Every card, the claim and an error carry the line the file gives them on.
// Of a full deal the section must start at the declarer's left-hand opponent; of an ending
// (`cardsDealt`, fewer than 52) at any seat, which then leads the ending's first trick.
RecordedPlay readPbnPlay(const PbnGame& game, int32_t cardsDealt = kNumCards);

// The game's event, players ([North] to [West]) and auction ([Auction] from the dealer, one
// call a token up to "*"; "AP" for the passes that end it, "!" or a note =1= after an alerted
// or annotated call; other tokens passed over).
BoardDetails readPbnDetails(const PbnGame& game);
