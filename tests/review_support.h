// Shared by the tests of the review: plays made up from a seed, the solver's own value of each
// position of a play from a fresh table, and a play written as PBN's play section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/replay.h"
#include "model/cards.h"
#include "model/notation.h"
#include "solver/driver.h"
#include "solver/transtable.h"

namespace review_support {

using ::cardName;

inline PlayRecord recordOf(const std::vector<Card>& cards, size_t count) {
    PlayRecord record;
    for (size_t i = 0; i < count; ++i) record.played[record.numPlayed++] = cards[i];
    return record;
}

// `count` legal cards from the opening lead, each picked among the playable ones by a
// generator seeded with `seed`.
inline std::vector<Card> seededPlay(const Deal& deal, size_t count, uint32_t seed) {
    std::vector<Card> cards;
    uint64_t state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    while (cards.size() < count) {
        PlayView view;
        replayPlay(deal, recordOf(cards, cards.size()), view);
        std::vector<Card> playable;
        for (Card card = 0; card < kNumCards; ++card)
            if (view.status[card] == Playable) playable.push_back(card);
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        cards.push_back(playable[(state >> 33) % playable.size()]);
    }
    return cards;
}

// The declarer's tricks in the whole deal after the first `count` cards, solved from an empty
// table the way interactive play solves a position.
inline int32_t freshDeclarerTricks(const Deal& deal, const std::vector<Card>& cards, size_t count) {
    const PlayRecord record = recordOf(cards, count);
    PlayView view;
    replayPlay(deal, record, view);
    const int32_t side = sideOf(deal.declarer);
    if (count == kNumCards) return view.tricksWon[side];
    const int32_t left = 13 - record.numPlayed / 4;
    TranspositionTable table;
    const int32_t tricks = solveBounds(deal, record, table).overall.lower;
    return view.tricksWon[side] + (sideOf(view.seatToPlay) == side ? tricks : left - tricks);
}

// The play section of a PBN game: [Play] naming the opening leader, then one line a trick in
// the column order that starts at the leader, whoever led the trick; an unfinished trick gets
// "-" for its missing cards, and "*" ends the play.
inline std::string playSection(const Deal& deal, const std::vector<Card>& cards) {
    const Seat leader = nextSeat(deal.declarer);
    std::string text = std::string("[Play \"") + seatChar(leader) + "\"]\n";
    for (size_t trick = 0; trick * 4 < cards.size(); ++trick) {
        std::string columns[4] = {"-", "-", "-", "-"};
        for (size_t i = trick * 4; i < std::min(cards.size(), trick * 4 + 4); ++i)
            columns[(deal.holder[cards[i]] - leader) & 3] = cardName(cards[i]);
        text += columns[0] + " " + columns[1] + " " + columns[2] + " " + columns[3] + "\n";
    }
    return text + "*\n";
}

}  // namespace review_support
