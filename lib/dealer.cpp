#include "tenace/dealer.h"

#include <optional>

#include "lib/internal.h"
#include "model/deal_condition.h"
#include "model/dealer.h"
#include "model/notation.h"

namespace tenace {

struct Dealer::State {
    ::Dealer dealer;
    std::optional<DealCondition> condition;
    uint64_t maxTries;
};

namespace {

Hands fixedCards(const std::array<std::string, 4>& texts) {
    Hands fixed{};
    for (int seat = 0; seat < 4; ++seat)
        for (const ::Card card : parseHand(texts[seat])) {
            const std::string who = fullSeatName(seat);
            if (card < 0)
                throw InvalidInput("bad fixed cards: " + who + "'s \"" + texts[seat] +
                                   "\" is not spades.hearts.diamonds.clubs in rank letters");
            if (fixed[seat] & cardBit(card))
                throw InvalidInput("bad fixed cards: " + who + "'s " + cardName(card) +
                                   " is named twice");
            fixed[seat] |= cardBit(card);
        }
    if (const std::string error = ::Dealer::predealError(fixed); !error.empty())
        throw InvalidInput("bad fixed cards: " + error);
    return fixed;
}

}  // namespace

Dealer::Dealer(uint64_t seed, std::string_view condition, const std::array<std::string, 4>& fixed,
               uint64_t maxTries)
    : state_(new State{::Dealer(seed, fixedCards(fixed)), std::nullopt, maxTries}) {
    if (condition.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
    std::string error;
    state_->condition = DealCondition::compile(std::string(condition), error);
    if (!state_->condition) throw InvalidInput("bad condition: " + error);
}

Dealer::~Dealer() = default;
Dealer::Dealer(Dealer&&) noexcept = default;
Dealer& Dealer::operator=(Dealer&&) noexcept = default;

Deal Dealer::next() {
    if (!state_->condition) return DealAccess::publicDeal(dealOfHands(state_->dealer.deal()));
    std::string error;
    const std::optional<Hands> hands =
        dealSatisfying(state_->dealer, *state_->condition, state_->maxTries, error);
    if (!hands) throw NoDealFound(error);
    return DealAccess::publicDeal(dealOfHands(*hands));
}

}  // namespace tenace
