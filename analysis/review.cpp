#include "analysis/review.h"

#include <algorithm>

#include "analysis/replay.h"
#include "model/notation.h"
#include "solver/driver.h"

namespace {

// The tricks of the declarer's side (`side`) in the whole deal from the position the record leads to: the tricks
// its side has won, plus its share of the rest with best play by both sides. `expected` (the
// value before the last card, or -1 for none) guides the search, since most cards keep it.
int32_t declarerTricksAt(const Deal& deal, int32_t side, const PlayRecord& record,
                         const PlayView& view, TranspositionTable& table, int32_t expected,
                         const StopFlag* stop) {
    const int32_t won = view.tricksWon[side];
    const int32_t left = dealtTricks(deal) - record.numPlayed / 4;
    if (left == 0) return won;
    const bool declarerToPlay = sideOf(view.seatToPlay) == side;
    // The same value seen from the side to play, counted from the trick in progress.
    const auto ofSideToPlay = [&](int32_t declarerTricks) {
        return declarerToPlay ? declarerTricks - won : left - (declarerTricks - won);
    };
    const int32_t guess = expected >= 0 ? std::clamp(ofSideToPlay(expected), 1, left) : 0;
    const int32_t tricks =
        solveBounds(deal, record, table, {.guess = guess, .stop = stop}).overall.lower;
    return won + (declarerToPlay ? tricks : left - tricks);
}

}  // namespace

PlayReview reviewPlay(const Deal& dealt, Strain trumps, Seat declarer,
                      const std::vector<Card>& played, std::optional<int32_t> claim,
                      TranspositionTable& table, const StopFlag* stop,
                      std::optional<Seat> leader) {
    // The replays and solves lead from the seat after the deal's declarer; the counts are the
    // declarer's side's.
    Deal deal = dealt;
    deal.trumps = trumps;
    deal.declarer = leader ? (*leader + 3) & 3 : declarer;
    const int32_t side = sideOf(declarer);
    const int32_t cardsDealt = dealtCards(deal);
    PlayReview review;
    review.declarer = declarer;
    review.trumps = trumps;

    PlayRecord record;
    PlayView view;
    replayPlay(deal, record, view);
    review.start = declarerTricksAt(deal, side, record, view, table, -1, stop);
    int32_t value = review.start;
    const auto place = [&](Card card) {
        return "trick " + std::to_string(record.numPlayed / 4 + 1) + ", card " +
               cardName(card) + ": ";
    };
    for (const Card card : played) {
        if (record.numPlayed == cardsDealt) {
            review.error = place(card) + "all " + std::to_string(cardsDealt) + " cards have been played";
            return review;
        }
        if (card < 0 || card >= kNumCards) {
            review.error = "trick " + std::to_string(record.numPlayed / 4 + 1) + ": no card";
            return review;
        }
        if (const std::string why = playRefusal(deal, view, card); !why.empty()) {
            // A refusal about the card itself names it; the place then names the trick alone.
            review.error = why.starts_with(cardName(card) + " ")
                               ? "trick " + std::to_string(record.numPlayed / 4 + 1) + ": " + why
                               : place(card) + why;
            return review;
        }
        const Seat seat = view.seatToPlay;
        record.played[record.numPlayed++] = card;
        replayPlay(deal, record, view);
        const int32_t after = declarerTricksAt(deal, side, record, view, table, value, stop);
        const int32_t gained = after - value;
        review.cards.push_back({seat, card, after, sideOf(seat) == sideOf(declarer) ? -gained : gained});
        value = after;
    }
    if (claim) {
        // The trick in progress is still to be won.
        const int32_t won = view.tricksWon[sideOf(declarer)];
        const int32_t left = cardsDealt / 4 - record.numPlayed / 4;
        if (*claim < won || *claim > won + left) {
            review.error = "a claim of " + std::to_string(*claim) +
                           (*claim == 1 ? " trick" : " tricks") + ": the declarer has won " +
                           std::to_string(won) + " and " + std::to_string(left) +
                           " are still to play";
            return review;
        }
        review.claim = ReviewedClaim{*claim, value};
    }
    return review;
}

PlayReview reviewPlay(const Deal& deal, Strain trumps, Seat declarer,
                      const std::vector<Card>& played, std::optional<int32_t> claim) {
    TranspositionTable table;
    return reviewPlay(deal, trumps, declarer, played, claim, table);
}
