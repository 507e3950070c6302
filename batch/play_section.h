// PBN's contract and play section: [Contract] and [Declarer], then [Play] naming the opening
// leader with one trick a line, each in the fixed column order that starts at the tag's seat,
// and [Result], which completes a play that ends in a claim.
#pragma once

#include "batch/record.h"

// The game's contract and play. A game without a [Contract] (or with "Pass") has none; a play
// section is read only under a contract. Within it, "-" stands for a card not played and "*"
// ends the play; notes (=1=), annotations ($1, ^R) and the suffixes ! and ? are passed over,
// and so are comments.
RecordedPlay readPbnPlay(const PbnGame& game);
