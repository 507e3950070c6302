#include "model/dealer.h"

#include <bit>
#include <stdexcept>

#include "model/notation.h"

namespace {

uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

DealRandom::DealRandom(uint64_t seed) {
    // splitmix64 never yields four zero words in a row, so the state is never all zero.
    for (uint64_t& word : state_) word = splitMix64(seed);
}

uint64_t DealRandom::next() {
    const uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
}

uint32_t DealRandom::below(uint32_t bound) {
    // Lemire's method: the high half of a 32x32 product, rejecting the few low halves that
    // would make some values one draw likelier than others.
    uint64_t product = (next() >> 32) * bound;
    if (static_cast<uint32_t>(product) < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (static_cast<uint32_t>(product) < threshold) product = (next() >> 32) * bound;
    }
    return static_cast<uint32_t>(product >> 32);
}

Deal dealOfHands(const Hands& hands) {
    Deal deal;
    deal.holder.fill(kNoSeat);
    for (Seat seat = 0; seat < 4; ++seat)
        for (CardSet cards = hands[seat]; cards != 0; cards &= cards - 1)
            deal.holder[std::countr_zero(cards)] = seat;
    return deal;
}

std::string Dealer::predealError(const Hands& fixed) {
    constexpr CardSet kDeck = (CardSet{1} << kNumCards) - 1;
    CardSet seen = 0;
    for (Seat seat = 0; seat < 4; ++seat) {
        if ((fixed[seat] & ~kDeck) != 0) return "a fixed card is not one of the 52";
        if (const CardSet twice = seen & fixed[seat]; twice != 0)
            return "the " + cardName(lowestCard(twice)) + " is fixed for two seats";
        if (std::popcount(fixed[seat]) > 13)
            return std::string(fullSeatName(seat)) + " is given more than 13 fixed cards";
        seen |= fixed[seat];
    }
    return {};
}

Dealer::Dealer(uint64_t seed, const Hands& fixed) : random_(seed), fixed_(fixed) {
    if (const std::string error = predealError(fixed); !error.empty())
        throw std::invalid_argument(error);
    CardSet taken = 0;
    for (const CardSet cards : fixed) taken |= cards;
    for (Card card = 0; card < kNumCards; ++card)
        if ((taken & cardBit(card)) == 0) freeCards_[numFree_++] = static_cast<uint8_t>(card);
    int32_t slot = 0;
    for (Seat seat = 0; seat < 4; ++seat)
        for (int32_t n = std::popcount(fixed[seat]); n < 13; ++n)
            slotSeat_[slot++] = static_cast<uint8_t>(seat);
}

Hands Dealer::deal() {
    // Fisher-Yates over the free cards (each draw picks the card of slot i from the cards not
    // yet placed); the slots are the seats' empty places in seat order. The free cards are
    // shuffled on from the last deal's order, which keeps every deal uniform.
    Hands hands = fixed_;
    for (int32_t i = numFree_ - 1; i > 0; --i) {
        const uint32_t j = random_.below(static_cast<uint32_t>(i + 1));
        const uint8_t card = freeCards_[j];
        freeCards_[j] = freeCards_[i];
        freeCards_[i] = card;
        hands[slotSeat_[i]] |= cardBit(card);
    }
    if (numFree_ > 0) hands[slotSeat_[0]] |= cardBit(freeCards_[0]);
    return hands;
}
