#include "batch/dealcache.h"

DealKey dealKey(const Deal& deal) {
    DealKey key{};
    for (Card card = 0; card < kNumCards; ++card)
        key[card / 32] |= static_cast<uint64_t>(deal.holder[card] & 3) << (2 * (card % 32));
    return key;
}
