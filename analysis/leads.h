// Opening-lead analysis: the defenders' tricks after each lead, written as each value settles.
#pragma once

#include "model/cards.h"
#include "solver/driver.h"

void runOpeningLeadAnalysis(const Deal& deal);
int32_t reportSettledLeads(TrickBounds* bounds);
