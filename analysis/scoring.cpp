/*
 * Turns a contract's result into points, and a difference of points into IMPs, by arithmetic that
 * keeps no state and checks no ranges.
 */
#include "analysis/scoring.h"

#include <array>
#include <cstdlib>

int32_t duplicateScore(Strain strain, int32_t level, int32_t doubled, int32_t tricks, bool vulnerable) {
    const int32_t multiplier = 1 << doubled;  // 1, 2 or 4
    const int32_t needed = level + 6;
    if (tricks < needed) {
        const int32_t under = needed - tricks;
        if (doubled == 0) return -(vulnerable ? 100 : 50) * under;
        // Doubled: 100, 200, 200, then 300 a trick not vulnerable; 200, then 300 vulnerable.
        const int32_t penalty = vulnerable ? 300 * under - 100
                                           : (under == 1 ? 100 : under == 2 ? 300 : 300 * under - 400);
        // Halving the multiplier keeps the doubled penalty and doubles it when redoubled: four
        // down not vulnerable costs 800, redoubled 1600.
        return -penalty * (multiplier / 2);
    }
    const int32_t trickValue = strain < 2 ? 20 : 30;
    const int32_t points = (trickValue * level + (strain == kNoTrumps ? 10 : 0)) * multiplier;
    // Game is judged after doubling: level 2 at 30 a trick is 60, but doubled it is 120 and earns
    // the game bonus.
    int32_t score = points + (points < 100 ? 50 : vulnerable ? 500 : 300);
    if (level == 6) score += vulnerable ? 750 : 500;
    if (level == 7) score += vulnerable ? 1500 : 1000;
    const int32_t overtrickValue = doubled == 0 ? trickValue : (vulnerable ? 100 : 50) * multiplier;
    // The bonus for making a doubled (50) or redoubled (100) contract.
    return score + 25 * multiplier * (doubled > 0) + overtrickValue * (tricks - needed);
}

int32_t impsOf(int32_t difference) {
    // The least difference worth 1, 2, ... 24 IMPs.
    static constexpr std::array<int32_t, 24> kThresholds = {
        20,  50,  90,   130,  170,  220,  270,  320,  370,  430,  500,  600,
        750, 900, 1100, 1300, 1500, 1750, 2000, 2250, 2500, 3000, 3500, 4000};
    // Widened first, because the absolute value of INT32_MIN does not fit in 32 bits.
    const int64_t size = std::llabs(static_cast<int64_t>(difference));
    // Counts the thresholds reached, each inclusive: 420 gives 9 IMPs, 430 gives 10.
    int32_t imps = 0;
    while (imps < 24 && size >= kThresholds[imps]) ++imps;
    return difference < 0 ? -imps : imps;
}
