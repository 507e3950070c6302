#include "records/record.h"

tenace::Deal libraryDeal(const Deal& deal) {
    tenace::Deal::Holders holders;
    for (Card card = 0; card < kNumCards; ++card)
        if (deal.holder[card] != kNoSeat) holders[card] = static_cast<tenace::Seat>(deal.holder[card]);
    return tenace::Deal::fromHolders(holders);
}

tenace::Vulnerability vulnerabilityOf(const BoardConditions& conditions) {
    const auto [northSouth, eastWest] = conditions.vulnerable;
    using tenace::Vulnerability;
    return northSouth ? (eastWest ? Vulnerability::Both : Vulnerability::NorthSouth)
                      : (eastWest ? Vulnerability::EastWest : Vulnerability::None);
}
