// The double-dummy table of all twenty declarer/strain pairs, and the par line after it.
#pragma once

#include <ostream>

#include "model/cards.h"

void runParAnalysis(Deal deal);
std::ostream& printDdTable(std::ostream& out, const DdTable& table);
// Writes the five cells of one row: `row` points at five consecutive cells of a DdTable.
void printDdRow(std::ostream& out, const int32_t* row);
