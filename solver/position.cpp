#include "solver/position.h"

#include "solver/transtable.h"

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

void Solver::setUp(const Deal& deal, const PlayRecord& record, TranspositionTable* table) {
    trumps = deal.trumps;
    position.loadDeal(deal, record);
    transTable = table;
    mode = table->mode();
    counters = {};
    Seat seat = nextSeat(deal.declarer);
    for (int32_t i = 0; i < record.numPlayed; ++i) {
        const Card card = record.played[i];
        if (i % 4 == 0)
            trick.openTrick(seat, card);
        else
            trick.addToTrick(seat, card, trumps);
        seat = i % 4 == 3 ? trick.winner : nextSeat(seat);
    }
    seatToPlay = seat;
}
