// The tenace double-dummy library: everything in namespace tenace.
#pragma once

#include "tenace/boards.h"
#include "tenace/dealer.h"
#include "tenace/game.h"
#include "tenace/jobs.h"
#include "tenace/review.h"
#include "tenace/score.h"
#include "tenace/simulate.h"
#include "tenace/solve.h"
#include "tenace/types.h"

namespace tenace {

// The library's version, "1.0.0".
TENACE_API const char* version();

}  // namespace tenace
