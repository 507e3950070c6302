// A review as JSON, for any nlohmann JSON type (the caller's include provides it):
// {"declarer": "S", "strain": "NT", "start": 9,
//  "cards": [{"seat": "W", "card": "SK", "declarer_tricks": 9, "cost": 0}, ...],
//  "claim": {"tricks": 10, "declarer_tricks": 10}}, the claim only when the play ends in one,
// and "error" only when the play could not be followed to its end.
#pragma once

#include <string>

#include "analysis/review.h"

inline std::string strainName(Strain strain) {
    return strain == kNoTrumps ? "NT" : std::string(1, strainChar(strain));
}

template <typename Json>
Json reviewJson(const PlayReview& review) {
    Json cards = Json::array();
    for (const ReviewedCard& card : review.cards)
        cards.push_back({{"seat", std::string(1, seatChar(card.seat))},
                         {"card", std::string{cardSuitChar(card.card), cardRankChar(card.card)}},
                         {"declarer_tricks", card.declarerTricks},
                         {"cost", card.cost}});
    Json object;
    object["declarer"] = std::string(1, seatChar(review.declarer));
    object["strain"] = strainName(review.trumps);
    object["start"] = review.start;
    object["cards"] = std::move(cards);
    if (review.claim)
        object["claim"] = {{"tricks", review.claim->tricks},
                           {"declarer_tricks", review.claim->declarerTricks}};
    if (!review.error.empty()) object["error"] = review.error;
    return object;
}
