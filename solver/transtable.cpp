#include "solver/transtable.h"

#include <algorithm>
#include <utility>

namespace {

constexpr size_t kInitialBuckets = 1024;

}  // namespace

TranspositionTable::TranspositionTable(uint64_t budgetBytes) : budgetBytes_(budgetBytes) {
    resetIndex(kInitialBuckets);
}

size_t TranspositionTable::bucketIndex(ShapeKey shape, int32_t slot) const {
    const uint64_t mixed = (shape ^ (static_cast<uint64_t>(slot) << 58)) * 0x9E3779B97F4A7C15ULL;
    return static_cast<size_t>(mixed >> 32) & (buckets_.size() - 1);
}

const TranspositionTable::Bucket& TranspositionTable::bucketFor(ShapeKey shape,
                                                                int32_t slot) const {
    const size_t last = buckets_.size() - 1;
    size_t i = bucketIndex(shape, slot);
    while (buckets_[i].slot >= 0 && (buckets_[i].slot != slot || buckets_[i].shape != shape))
        i = (i + 1) & last;
    return buckets_[i];
}

TranspositionTable::Bucket& TranspositionTable::bucketFor(ShapeKey shape, int32_t slot) {
    return const_cast<Bucket&>(std::as_const(*this).bucketFor(shape, slot));
}

int TranspositionTable::probe(const Position& position, Seat seat, int32_t target,
                              CardSet& relevant) const {
    const EntryList& list = bucketFor(position.shapeKey, slotOf(position, seat)).list;
    const uint32_t wanted = static_cast<uint32_t>(target);
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
        if (!entry->matches(position.remaining)) continue;
        if (wanted <= entry->lower()) {
            relevant |= entry->mask();
            return 1;
        }
        if (wanted >= entry->upper()) {
            relevant |= entry->mask();
            return -1;
        }
    }
    return 0;
}

void TranspositionTable::storeSuccess(const Position& position, Seat seat, CardSet relevant,
                                      int32_t target) {
    const auto upper = static_cast<uint32_t>(position.tricksLeft() + 1);
    store(position, seat,
          TableEntry::make(position.remaining, relevant, upper, static_cast<uint32_t>(target)));
}

void TranspositionTable::storeFailure(const Position& position, Seat seat, CardSet relevant,
                                      int32_t target) {
    store(position, seat,
          TableEntry::make(position.remaining, relevant, static_cast<uint32_t>(target), 0));
}

void TranspositionTable::store(const Position& position, Seat seat, TableEntry entry) {
    const int32_t slot = slotOf(position, seat);
    Bucket* bucket = &bucketFor(position.shapeKey, slot);
    if (bucket->slot < 0 && 2 * (usedBuckets_ + 1) > buckets_.size()) {
        // While the index doubles, the old and the new array are both held.
        if (bytes_ + 2 * buckets_.size() * sizeof(Bucket) > budgetBytes_) {
            ++budgetClears_;
            clearTable();
        } else {
            grow();
        }
        bucket = &bucketFor(position.shapeKey, slot);
    }
    if (bucket->list.size() == bucket->list.capacity()) {
        if (bytes_ + std::max<size_t>(bucket->list.capacity(), 1) * sizeof(TableEntry) >
                budgetBytes_ &&
            entries_ > 0) {
            ++budgetClears_;
            clearTable();
            bucket = &bucketFor(position.shapeKey, slot);
        }
        const size_t capacity = bucket->list.capacity();
        bucket->list.reserve(capacity == 0 ? 1 : 2 * capacity);
        bytes_ += (bucket->list.capacity() - capacity) * sizeof(TableEntry);
    }
    if (bucket->slot < 0) {
        bucket->slot = slot;
        bucket->shape = position.shapeKey;
        ++usedBuckets_;
    }
    bucket->list.push_back(entry);
    ++entries_;
    peakBytes_ = std::max(peakBytes_, bytes_);
}

void TranspositionTable::resetIndex(size_t bucketCount) {
    std::vector<Bucket>(bucketCount).swap(buckets_);
    usedBuckets_ = 0;
    bytes_ = bucketCount * sizeof(Bucket);
    peakBytes_ = std::max(peakBytes_, bytes_);
}

void TranspositionTable::grow() {
    std::vector<Bucket> old(2 * buckets_.size());
    old.swap(buckets_);
    bytes_ += old.size() * sizeof(Bucket);
    for (Bucket& bucket : old) {
        if (bucket.slot < 0) continue;
        size_t i = bucketIndex(bucket.shape, bucket.slot);
        while (buckets_[i].slot >= 0) i = (i + 1) & (buckets_.size() - 1);
        buckets_[i] = std::move(bucket);
    }
}

void TranspositionTable::clearTable() {
    resetIndex(kInitialBuckets);
    entries_ = 0;
}
