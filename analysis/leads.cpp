/*
 * Solves the position before the opening lead, prints each lead's tricks from the report callback
 * once isSettled accepts its bounds, then prints the overall value.
 */
#include "analysis/leads.h"

#include <iostream>

#include "analysis/replay.h"
#include "solver/transtable.h"

void reportSettledLeads(PlayView& view, const TrickBounds& bounds) {
    for (Card card = 0; card < kNumCards; ++card) {
        if (view.status[card] != Playable || !isSettled(bounds.cards[card])) continue;
        view.status[card] = NotDealt;  // marks the lead as written
        std::cout << cardSuitChar(card) << cardRankChar(card) << ' ' << bounds.cards[card].lower
                  << std::endl;
    }
}

void runOpeningLeadAnalysis(const Deal& deal, SearchMode mode) {
    TranspositionTable table(mode);
    // With no card played, replayPlay marks the leader's whole hand Playable.
    const PlayRecord record;
    PlayView view;
    replayPlay(deal, record, view);
    // Captures the view by reference, so that leads marked in one report stay marked in the next.
    const BoundsReport report = [&view](const TrickBounds& bounds) {
        reportSettledLeads(view, bounds);
        return true;
    };
    const TrickBounds bounds =
        solveBounds(deal, record, table, {.refineEach = true, .report = report});
    std::cout << bounds.overall.lower << std::endl;
}
