#include "solver/position.h"

void Position::loadDeal(const Deal& deal, const PlayRecord& record) {
    strain = deal.trumps;
    playedCount = 0;
    remaining = 0;
    hands = {};
    shapeKey = 0;
    rankSeats = {};
    rankOrder = {};
    int32_t dealt = 0;
    for (Card card = 0; card < kNumCards; ++card) {
        const Seat seat = deal.holder[card];
        if (seat == kNoSeat) continue;
        shapeKey += shapeUnit(seat, suitOf(card));
        remaining |= cardBit(card);
        hands[seat] |= cardBit(card);
        enterInOrder(card, seat);
        ++dealt;
    }
    trickCount = dealt / 4;
    for (int32_t i = 0; i < record.numPlayed; ++i)
        playCard(record.played[i], deal.holder[record.played[i]]);
}
