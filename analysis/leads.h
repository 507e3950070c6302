// Opening-lead analysis: the defenders' tricks after each lead, written as each value settles.
#pragma once

#include "model/cards.h"
#include "solver/driver.h"

void runOpeningLeadAnalysis(const Deal& deal, SearchMode mode = SearchMode::accelerated);
int32_t reportSettledLeads(TrickBounds* bounds);
