// Opening-lead analysis: the defenders' tricks after each lead, written as each value settles.
#pragma once

#include "model/cards.h"
#include "solver/driver.h"

void runOpeningLeadAnalysis(const Deal& deal, SearchMode mode = SearchMode::accelerated);
// Writes each lead whose value has settled and that is not written yet, marking it written in
// `view` (as no longer dealt).
void reportSettledLeads(PlayView& view, const TrickBounds& bounds);
