// Random deals from a seed, with cards fixed in advance for any seat and a condition the deals
// must satisfy (the condition language is described in docs/dealer.md).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tenace/export.h"
#include "tenace/types.h"

namespace tenace {

// The dealer dealt its number of tries without a deal that satisfies its condition.
struct TENACE_API NoDealFound : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TENACE_API Dealer {
  public:
    static constexpr uint64_t kDefaultMaxTries = 1'000'000;

    // `condition` ("" for none), e.g. "hcp(north) >= 15 && shape(north, any 4333)";
    // `fixed`, by seat from North, the cards each seat is given before the deal as
    // spades.hearts.diamonds.clubs ("" for none, "AKQ..." for three spades); `maxTries` the
    // deals each next() may try. A condition that does not compile ("bad condition: column 5:
    // ...") or fixed cards that make no deal ("bad fixed cards: ...") throw InvalidInput.
    // The same seed and arguments give the same deals on every platform.
    explicit Dealer(uint64_t seed, std::string_view condition = {},
                    const std::array<std::string, 4>& fixed = {},
                    uint64_t maxTries = kDefaultMaxTries);
    ~Dealer();
    Dealer(Dealer&&) noexcept;
    Dealer& operator=(Dealer&&) noexcept;

    // The next deal that satisfies the condition; NoDealFound ("no deal satisfied the
    // condition in 1000000 tries") when none of maxTries deals did.
    Deal next();
    // The next deal that satisfies the condition among at most `tries` deals; none when none
    // did. Dealing on after none continues the same sequence of deals, so that a caller may
    // deal in rounds (to look for an interruption between them) and get the deals next() gives.
    std::optional<Deal> tryNext(uint64_t tries);

  private:
    std::optional<Deal> dealWithin(uint64_t tries, std::string& error);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tenace
