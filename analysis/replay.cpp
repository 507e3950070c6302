/*
 * Rebuilds the state of play from the record card by card, then marks the legal cards of the seat
 * to play. playRefusal reads those marks, so its view must come from replayPlay on the same deal.
 */
#include "analysis/replay.h"

#include "model/notation.h"
#include "solver/position.h"

void replayPlay(const Deal& deal, const PlayRecord& record, PlayView& view) {
    for (Card card = 0; card < kNumCards; ++card)
        view.status[card] = deal.holder[card] == kNoSeat ? NotDealt : InHand;
    view.tricksWon = {0, 0};
    view.seatToPlay = nextSeat(deal.declarer);

    // With 6 cards played, 6 / 4 * 4 = 4: cards 0 to 3 lie in a past trick, 4 and 5 in the current
    // one.
    const int32_t completed = record.numPlayed / 4 * 4;
    TrickState trick{};
    for (int32_t i = 0; i < record.numPlayed; ++i) {
        const Card card = record.played[i];
        if (i % 4 == 0)
            trick.openTrick(view.seatToPlay, card);
        else
            trick.addToTrick(view.seatToPlay, card, deal.trumps);
        view.status[card] = i < completed ? InPastTrick : InCurrentTrick;
        view.seatToPlay = nextSeat(view.seatToPlay);
        // The fourth card overrides the clockwise step above: the trick's winner leads next.
        if (i % 4 == 3) {
            view.seatToPlay = trick.winner;
            ++view.tricksWon[sideOf(trick.winner)];
        }
    }

    // Follow the suit led if the seat to play can; otherwise (or on lead) any card it holds.
    const auto holdsInHand = [&](Card card) {
        return view.status[card] == InHand && deal.holder[card] == view.seatToPlay;
    };
    bool followsSuit = false;
    // Cards of one suit lie four apart, so steps of 4 from leadSuit stay in the suit led.
    if (record.numPlayed % 4 != 0)
        for (Card card = trick.leadSuit; card < kNumCards; card += 4)
            if (holdsInHand(card)) {
                view.status[card] = Playable;
                followsSuit = true;
            }
    if (!followsSuit)
        for (Card card = 0; card < kNumCards; ++card)
            if (holdsInHand(card)) view.status[card] = Playable;
}

std::string playRefusal(const Deal& deal, const PlayView& view, Card card) {
    const std::string name = cardName(card);
    const std::string seat = fullSeatName(view.seatToPlay);
    switch (view.status[card]) {
        case Playable: return {};
        case InPastTrick:
        case InCurrentTrick: return name + " has been played already";
        default: break;
    }
    if (deal.holder[card] != view.seatToPlay) return name + " is not in " + seat + "'s hand";
    // Reached only for an unplayed card the seat holds that is not Playable, so it has a card of
    // the suit led.
    return seat + " must follow suit";
}
