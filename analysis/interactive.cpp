/*
 * Passes a position in play to solveBounds with per-card refinement, using the caller's table,
 * report and stop flag.
 */
#include "analysis/interactive.h"

TrickBounds solvePlayPosition(const Deal& deal, const PlayRecord& record,
                              TranspositionTable& table, const BoundsReport& report,
                              const StopFlag* stop) {
    return solveBounds(deal, record, table, {.refineEach = true, .report = report, .stop = stop});
}
