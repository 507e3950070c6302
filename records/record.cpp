/*
 * Carries deals and vulnerability between the records' types and the library's, by plain index and
 * cast, which needs both sides to number cards and seats alike.
 */
#include "records/record.h"

// A card without a holder stays unset, so an ending of fewer than 52 cards converts too.
tenace::Deal libraryDeal(const Deal& deal) {
    tenace::Deal::Holders holders;
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] != kNoSeat) holders[card] = static_cast<tenace::Seat>(deal.holder[card]);
    return tenace::Deal::fromHolders(holders);
}

Deal recordDeal(const tenace::Deal& deal) {
    Deal record;
    const tenace::Deal::Holders holders = deal.holders();
    for (Card card = 0; card < kNumCards; ++card)
        record.holder[card] = holders[card] ? static_cast<Seat>(*holders[card]) : kNoSeat;
    return record;
}

tenace::Vulnerability vulnerabilityOf(const BoardConditions& conditions) {
    const auto [northSouth, eastWest] = conditions.vulnerable;
    using tenace::Vulnerability;
    return northSouth ? (eastWest ? Vulnerability::Both : Vulnerability::NorthSouth)
                      : (eastWest ? Vulnerability::EastWest : Vulnerability::None);
}
