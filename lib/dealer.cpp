/*
 * Deals random hands around fixed cards, filtered by an optional condition. The constructor checks
 * the fixed cards and compiles the condition, so bad input throws before any deal; next and
 * tryNext then both go through dealWithin, differing in the number of tries and in how they report
 * a miss.
 */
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

Hands fixedCards(const std::array<std::string, 4>& texts) {
    Hands fixed{};
    for (int seat = 0; seat < 4; ++seat)
        for (const ::Card card : parseHand(texts[seat])) {
            const std::string who = fullSeatName(seat);
            // A negative card marks text that could not be read, so this test must come before the
            // card is used as a bit.
            if (card < 0)
                throw InvalidInput("bad fixed cards: " + who + "'s \"" + texts[seat] +
                                   "\" is not spades.hearts.diamonds.clubs in rank letters");
            // Sees repeats within one seat only; the four hands are checked together after the
            // loop.
            if (fixed[seat] & cardBit(card))
                throw InvalidInput("bad fixed cards: " + who + "'s " + cardName(card) +
                                   " is named twice");
            fixed[seat] |= cardBit(card);
        }
    if (const std::string error = ::Dealer::predealError(fixed); !error.empty())
        throw InvalidInput("bad fixed cards: " + error);
    return fixed;
}

std::optional<DealCondition> compileCondition(std::string_view text) {
    // Blank text means no condition, which dealWithin takes as accepting the first deal.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
    std::string error;
    std::optional<DealCondition> condition = DealCondition::compile(std::string(text), error);
    if (!condition) throw InvalidInput("bad condition: " + error);
    return condition;
}

// The braces evaluate in order, so when both are bad the fixed cards are reported, not the
// condition.
Dealer::Dealer(uint64_t seed, std::string_view condition, const std::array<std::string, 4>& fixed,
               uint64_t maxTries)
    : state_(new State{::Dealer(seed, fixedCards(fixed)), compileCondition(condition), maxTries}) {}

Dealer::~Dealer() = default;
Dealer::Dealer(Dealer&&) noexcept = default;
Dealer& Dealer::operator=(Dealer&&) noexcept = default;

Deal Dealer::next() {
    std::string error;
    const std::optional<Deal> deal = dealWithin(state_->maxTries, error);
    if (!deal) throw NoDealFound(error);
    return *deal;
}

// A miss gives none, and its message is dropped.
std::optional<Deal> Dealer::tryNext(uint64_t tries) {
    std::string error;
    return dealWithin(tries, error);
}

std::optional<Deal> Dealer::dealWithin(uint64_t tries, std::string& error) {
    // With no condition `tries` is not looked at: even 0 yields a deal.
    if (!state_->condition) return DealAccess::publicDeal(dealOfHands(state_->dealer.deal()));
    const std::optional<Hands> hands = dealSatisfying(state_->dealer, *state_->condition, tries, error);
    if (!hands) return std::nullopt;
    return DealAccess::publicDeal(dealOfHands(*hands));
}

}  // namespace tenace
