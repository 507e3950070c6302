// A review as JSON, for any nlohmann JSON type (the caller's include provides it):
// {"declarer": "S", "strain": "NT", "start": 9,
//  "cards": [{"seat": "W", "card": "SK", "declarer_tricks": 9, "cost": 0}, ...],
//  "claim": {"tricks": 10, "declarer_tricks": 10}}, the claim only when the play ends in one.
#pragma once

#include "tenace/review.h"

template <typename Json>
Json reviewJson(const tenace::PlayReview& review) {
    Json cards = Json::array();
    for (const tenace::ReviewedCard& card : review.cards)
        cards.push_back({{"seat", tenace::toString(card.seat)},
                         {"card", card.card.toString()},
                         {"declarer_tricks", card.declarerTricks},
                         {"cost", card.cost}});
    Json object;
    object["declarer"] = tenace::toString(review.declarer);
    object["strain"] = tenace::toString(review.strain);
    object["start"] = review.start;
    object["cards"] = std::move(cards);
    if (review.claim)
        object["claim"] = {{"tricks", review.claim->tricks},
                           {"declarer_tricks", review.claim->declarerTricks}};
    return object;
}
