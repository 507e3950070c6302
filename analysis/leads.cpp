#include "analysis/leads.h"

#include <iostream>

#include "analysis/replay.h"
#include "solver/transtable.h"

int32_t reportSettledLeads(TrickBounds* bounds) {
    PlayView& view = *bounds->view;
    for (Card card = 0; card < kNumCards; ++card) {
        if (view.status[card] != Playable || !isSettled(bounds->cards[card])) continue;
        view.status[card] = NotDealt;  // marks the lead as written
        std::cout << cardSuitChar(card) << cardRankChar(card) << ' ' << bounds->cards[card].lower
                  << std::endl;
    }
    return 1;
}

void runOpeningLeadAnalysis(const Deal& deal, SearchMode mode) {
    TranspositionTable table(mode);
    const PlayRecord record;
    PlayView view;
    replayPlay(deal, record, view);
    TrickBounds bounds{};
    bounds.view = &view;
    bounds.overall = {14, 0};
    solveBounds(deal, record, table, reportSettledLeads, bounds, true);
    std::cout << bounds.overall.lower << std::endl;
}
