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

int32_t showPlayBounds(TrickBounds* bounds) {
    std::cout << "Overall: ";
    printBoundRange(std::cout, bounds->overall) << std::endl;
    for (Card card = 0; card < kNumCards; ++card) {
        if (bounds->view->status[card] != Playable) continue;
        std::cout << cardSuitChar(card) << cardRankChar(card) << ": ";
        printBoundRange(std::cout, bounds->cards[card]) << "  ";
    }
    std::cout << std::endl;
    return 1;
}

void solvePlayPosition(const Deal& deal, const PlayRecord& record, TranspositionTable& table,
                       BoundsCallback callback, TrickBounds& bounds, const StopFlag* stop) {
    bounds.overall = {14 - record.numPlayed / 4, 0};
    solveBounds(deal, record, table, callback, bounds, true, nullptr, 0, stop);
}

void runInteractivePlay(const Deal& deal, SearchMode mode) {
    TranspositionTable table(mode);
    PlayRecord record;
    PlayView view;
    replayPlay(deal, record, view);
    TrickBounds bounds{};
    bounds.view = &view;

    for (;;) {
        solvePlayPosition(deal, record, table, showPlayBounds, bounds);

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
