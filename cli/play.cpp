/*
 * Runs the console's two ways of using a game: a loop that solves, prompts and plays, and a single
 * solve that lists the opening leads. Both pass Game::values a callback that receives the bounds
 * as the solve narrows them, and use the returned values once it has finished: the loop to judge
 * the typed card, the lead analysis for its closing line.
 */
#include "cli/play.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

std::ostream& operator<<(std::ostream& out, const tenace::TrickRange& range) {
    out << range.lower;
    if (!range.settled()) out << '-' << range.upper;
    return out;
}

void showPositionBounds(std::ostream& out, const tenace::PositionBounds& bounds) {
    out << "Overall: " << bounds.overall << std::endl;
    for (const tenace::CardRange& card : bounds.cards)
        out << card.card.toString() << ": " << card.tricks << "  ";
    out << std::endl;
}

namespace {

// The card a word names by its first two letters ("SA", "ha", "SAK"), when the seat to play
// holds it and may play it now.
std::optional<tenace::Card> playableCard(const std::string& word,
                                         const std::vector<tenace::CardValue>& legal) {
    if (word.size() < 2) return std::nullopt;
    try {
        // Parsing throws on letters that name no card; the catch below turns that into the same
        // empty answer as a card that is not legal now, so the player is simply prompted again.
        const tenace::Card card = tenace::Card::parse(word.substr(0, 2));
        for (const tenace::CardValue& value : legal)
            if (value.card == card) return card;
    } catch (const tenace::InvalidInput&) {
    }
    return std::nullopt;
}

}  // namespace

void runInteractivePlay(tenace::Game& game) {
    const tenace::Game::BoundsStep show = [](const tenace::PositionBounds& bounds) {
        showPositionBounds(std::cout, bounds);
    };
    for (;;) {
        const tenace::PositionValues values = game.values(nullptr, show);

        // Prompt until the word is "restart" or a playable card.
        for (;;) {
            std::cout << "Play: " << std::flush;
            std::string word;
            if (!(std::cin >> word)) {
                std::cout << std::endl;
                return;
            }
            // Leaving the inner loop without a play solves the same position again, now from the
            // cleared table.
            if (word == "restart") {
                game.clearTable();
                break;
            }
            if (const auto card = playableCard(word, values.cards)) {
                game.play(*card);
                break;
            }
            std::cout << "Invalid play" << std::endl;
        }
    }
}

void SettledLeads::write(std::ostream& out, const tenace::PositionBounds& bounds) {
    for (const tenace::CardRange& lead : bounds.cards) {
        // Successive bounds list the same cards again, so a lead settled in an earlier step is
        // skipped by looking it up in `written_`. Leads therefore come out in the order they
        // settle, each once.
        if (!lead.tricks.settled() ||
            std::find(written_.begin(), written_.end(), lead.card) != written_.end())
            continue;
        written_.push_back(lead.card);
        out << lead.card.toString() << ' ' << lead.tricks.lower << std::endl;
    }
}

void runOpeningLeadAnalysis(tenace::Game& game) {
    // Declared outside the callback because it must remember the written leads across all the
    // steps of the solve.
    SettledLeads leads;
    const tenace::PositionValues values =
        game.values(nullptr, [&leads](const tenace::PositionBounds& bounds) {
            leads.write(std::cout, bounds);
        });
    std::cout << values.tricks << std::endl;
}
