// The transposition table: answers of leader nodes, each with the set of cards whose ranks
// decided it, found again for every position that agrees with the stored one on those cards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/cards.h"
#include "solver/position.h"

// One stored answer in 16 bytes: the stored cards still to be played within the mask, and the
// mask with the two bounds in its spare top bits.
struct TableEntry {
    static constexpr CardSet kCards = (CardSet{1} << kNumCards) - 1;
    static constexpr int kUpperShift = 52;
    static constexpr int kLowerShift = 58;

    CardSet maskedPattern;  // the cards still to be played when stored, within the mask
    CardSet maskWord;       // the relevant set, and the bounds in bits 52..63

    static TableEntry make(CardSet pattern, CardSet mask, uint32_t upper, uint32_t lower) {
        return {pattern & mask,
                mask | CardSet{upper} << kUpperShift | CardSet{lower} << kLowerShift};
    }
    // Only these cards of pattern take part in matching.
    CardSet mask() const { return maskWord & kCards; }
    // The side on lead is known not to reach this many tricks.
    uint32_t upper() const { return (maskWord >> kUpperShift) & 63; }
    // The side on lead is known to reach this many tricks.
    uint32_t lower() const { return static_cast<uint32_t>(maskWord >> kLowerShift); }
    // Whether `remaining` agrees with the stored cards on the mask; the bound bits of the mask
    // word select nothing, since no set holds cards above 51.
    bool matches(CardSet remaining) const { return (remaining & maskWord) == maskedPattern; }
};

using EntryList = std::vector<TableEntry>;

#ifndef TENACE_TABLE_BUDGET_BYTES
#define TENACE_TABLE_BUDGET_BYTES (1ULL << 30)
#endif

class TranspositionTable {
  public:
    static constexpr uint64_t kDefaultBudgetBytes = TENACE_TABLE_BUDGET_BYTES;

    // A table whose lists and index together never hold more than `budgetBytes`: a store that
    // would pass it empties the table first. Entries are only ever hints, so answers stay exact.
    explicit TranspositionTable(uint64_t budgetBytes = kDefaultBudgetBytes);

    // Answers +1 when the side of `seat` surely reaches `target`, -1 when it surely does not,
    // 0 when the table does not decide. On +1 and -1 ORs the deciding entry's mask into
    // `relevant`. The newest matching entry that decides is the one that answers.
    int probe(const Position& position, Seat seat, int32_t target, CardSet& relevant) const;
    void storeSuccess(const Position& position, Seat seat, CardSet relevant, int32_t target);
    void storeFailure(const Position& position, Seat seat, CardSet relevant, int32_t target);
    void clearTable();

    // Entries stored since creation or the last clear.
    uint64_t entryCount() const { return entries_; }
    // Bytes held by the index and the lists now, and the most ever held at once.
    uint64_t bytesInUse() const { return bytes_; }
    uint64_t peakBytes() const { return peakBytes_; }
    // How often a store found the budget reached and emptied the table.
    uint64_t budgetClears() const { return budgetClears_; }

  private:
    // A slot (4 * completed tricks + seat on lead) and a shape key name one list.
    struct Bucket {
        ShapeKey shape = 0;
        int32_t slot = -1;  // -1: the bucket is free
        EntryList list;
    };

    static int32_t slotOf(const Position& position, Seat seat) {
        return 4 * (position.playedCount / 4) + seat;
    }
    size_t bucketIndex(ShapeKey shape, int32_t slot) const;
    // The bucket of the list, or the free bucket where it belongs.
    Bucket& bucketFor(ShapeKey shape, int32_t slot);
    const Bucket& bucketFor(ShapeKey shape, int32_t slot) const;
    void store(const Position& position, Seat seat, TableEntry entry);
    void resetIndex(size_t bucketCount);
    void grow();

    uint64_t budgetBytes_;
    std::vector<Bucket> buckets_;  // open addressing with linear probing
    size_t usedBuckets_ = 0;
    uint64_t entries_ = 0;
    uint64_t bytes_ = 0;
    uint64_t peakBytes_ = 0;
    uint64_t budgetClears_ = 0;
};
