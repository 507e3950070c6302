/*
 * Reviews a line of play by translating it for the solver's reviewPlay and translating the answer
 * back. A play that cannot be followed comes back as a refusal text within the review:
 * reviewUntilRefused returns it as it is, while review passes it through refusalThrown, which
 * makes it an exception.
 */
#include "tenace/review.h"

#include "analysis/review.h"
#include "lib/internal.h"

namespace tenace {

PlayReview reviewWithTable(const Deal& deal, Strain trumps, Seat declarer,
                           std::span<const Card> played, std::optional<int> claim,
                           TranspositionTable& table, const CancelToken* cancel) {
    std::vector<::Card> cards;
    for (const Card card : played) cards.push_back(static_cast<::Card>(card.index()));
    ::PlayReview reviewed;
    try {
        // Trumps, declarer and leader are passed separately here, so the deal itself keeps its
        // default declarer and trumps. The leader comes from the deal, as it need not be the seat
        // after the declarer.
        reviewed = reviewPlay(DealAccess::solverDeal(deal), static_cast<::Strain>(trumps),
                              static_cast<::Seat>(declarer), cards, claim, table,
                              stopFlagOf(cancel), static_cast<::Seat>(deal.leaderFor(declarer)));
    } catch (const SolveStopped&) {
        throw Cancelled();
    }
    PlayReview result;
    result.declarer = declarer;
    result.strain = trumps;
    result.start = reviewed.start;
    for (const ::ReviewedCard& card : reviewed.cards)
        result.cards.push_back({static_cast<Seat>(card.seat), Card::fromIndex(card.card),
                                card.declarerTricks, card.cost});
    if (reviewed.claim)
        result.claim = ReviewedClaim{reviewed.claim->tricks, reviewed.claim->declarerTricks};
    // The cards reviewed are copied whether or not there is an error, so a caller that accepts
    // refusals still gets them.
    result.refusal = std::move(reviewed.error);
    return result;
}

PlayReview refusalThrown(PlayReview review) {
    if (!review.refusal.empty()) throw InvalidInput(review.refusal);
    return review;
}

PlayReview reviewUntilRefused(const Deal& deal, Strain trumps, Seat declarer,
                              std::span<const Card> played, std::optional<int> claim,
                              const SolveOptions& options) {
    checkTableBytes(options.tableBytes);
    // This table lives for one call; Game::review passes its own instead and so keeps it between
    // reviews.
    TranspositionTable table(SearchMode::accelerated, options.tableBytes);
    return reviewWithTable(deal, trumps, declarer, played, claim, table, options.cancel);
}

PlayReview review(const Deal& deal, Strain trumps, Seat declarer, std::span<const Card> played,
                  std::optional<int> claim, const SolveOptions& options) {
    return refusalThrown(reviewUntilRefused(deal, trumps, declarer, played, claim, options));
}

}  // namespace tenace
