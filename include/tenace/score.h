// Duplicate scoring: the scores of contracts (tenace::Contract, in tenace/types.h), IMPs and matchpoints.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tenace/export.h"
#include "tenace/types.h"

namespace tenace {

// Whether the declarer's side is vulnerable.
TENACE_API bool isVulnerable(Vulnerability vulnerability, Seat declarer);

// The declaring side's duplicate score of the contract when the declarer took `tricks` (0 to
// 13): positive when made, negative when defeated. Tricks out of range throw InvalidInput.
TENACE_API int score(const Contract& contract, int tricks, bool vulnerable);

// The IMPs a score difference is worth, with its sign: 0 for up to 10 points, 1 from 20, ...,
// 24 from 4000.
TENACE_API int imps(int difference);

// The matchpoints of each score among all of them, in their order: one for each other score it
// beats and a half for each it ties, so that the top is scores.size() - 1.
TENACE_API std::vector<double> matchpoints(std::span<const int> scores);

}  // namespace tenace
