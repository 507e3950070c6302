#include "analysis/interactive.h"

#include <iostream>
#include <string>

#include "analysis/replay.h"
#include "model/notation.h"
#include "solver/transtable.h"

std::ostream& printBoundRange(std::ostream& out, const BoundPair& pair) {
    out << pair.lower;
    if (!isSettled(pair)) out << '-' << pair.upper - 1;
    return out;
}

void showPlayBounds(const PlayView& view, const TrickBounds& bounds) {
    std::cout << "Overall: ";
    printBoundRange(std::cout, bounds.overall) << std::endl;
    for (Card card = 0; card < kNumCards; ++card) {
        if (view.status[card] != Playable) continue;
        std::cout << cardSuitChar(card) << cardRankChar(card) << ": ";
        printBoundRange(std::cout, bounds.cards[card]) << "  ";
    }
    std::cout << std::endl;
}

TrickBounds solvePlayPosition(const Deal& deal, const PlayRecord& record,
                              TranspositionTable& table, const BoundsReport& report,
                              const StopFlag* stop) {
    return solveBounds(deal, record, table, {.refineEach = true, .report = report, .stop = stop});
}

void runInteractivePlay(const Deal& deal, SearchMode mode) {
    TranspositionTable table(mode);
    PlayRecord record;
    PlayView view;
    replayPlay(deal, record, view);
    const BoundsReport show = [&view](const TrickBounds& bounds) {
        showPlayBounds(view, bounds);
        return true;
    };

    for (;;) {
        solvePlayPosition(deal, record, table, show);

        // Prompt until the word is "restart" or a playable card.
        for (;;) {
            std::cout << "Play: " << std::flush;
            std::string word;
            if (!(std::cin >> word)) {
                std::cout << std::endl;
                return;
            }
            if (word == "restart") {
                table.clearTable();
                break;
            }
            const Card card = parseCardToken(word);
            if (card >= 0 && view.status[card] == Playable) {
                record.played[record.numPlayed++] = card;
                replayPlay(deal, record, view);
                break;
            }
            std::cout << "Invalid play" << std::endl;
        }
    }
}
