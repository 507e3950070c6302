#include "solver/transtable.h"

EntryList& TranspositionTable::listFor(const Position& position, Seat seat) {
    const int slot = 4 * (position.playedCount / 4) + seat;
    return maps_[slot][position.shapeKey];
}

int TranspositionTable::probe(const Position& position, Seat seat, int32_t target,
                              CardSet& relevant) {
    const EntryList& list = listFor(position, seat);
    const uint32_t wanted = static_cast<uint32_t>(target);
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        if ((entry->pattern & entry->mask) != (position.remaining & entry->mask)) continue;
        if (wanted <= entry->lower) {
            relevant |= entry->mask;
            return 1;
        }
        if (wanted >= entry->upper) {
            relevant |= entry->mask;
            return -1;
        }
    }
    return 0;
}

void TranspositionTable::storeSuccess(const Position& position, Seat seat, CardSet relevant,
                                      int32_t target) {
    const auto upper = static_cast<uint8_t>(position.tricksLeft() + 1);
    listFor(position, seat).push_back({position.remaining, relevant, upper,
                                       static_cast<uint8_t>(target)});
    ++entries_;
}

void TranspositionTable::storeFailure(const Position& position, Seat seat, CardSet relevant,
                                      int32_t target) {
    listFor(position, seat).push_back({position.remaining, relevant,
                                       static_cast<uint8_t>(target), 0});
    ++entries_;
}

void TranspositionTable::clearTable() {
    for (auto& map : maps_) map.clear();
    entries_ = 0;
}
