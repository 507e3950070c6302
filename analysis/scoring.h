// Duplicate scoring: a contract's score for its result, and the IMP scale.
#pragma once

#include <cstdint>

#include "model/cards.h"

// The declaring side's duplicate score of a contract of `level` (1 to 7) in `strain`, undoubled
// (doubled 0), doubled (1) or redoubled (2), that took `tricks` of 13: positive when made,
// negative when defeated.
int32_t duplicateScore(Strain strain, int32_t level, int32_t doubled, int32_t tricks, bool vulnerable);

// The IMPs a difference of scores is worth, with its sign: 0 for up to 10 points, 24 from 4000.
int32_t impsOf(int32_t difference);
