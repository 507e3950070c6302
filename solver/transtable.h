// The transposition table: answers of leader nodes, each with the set of cards whose ranks
// decided it, found again for every position that agrees with the stored one on those cards.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "model/cards.h"
#include "solver/position.h"

struct TableEntry {
    CardSet pattern;  // the cards still to be played when stored
    CardSet mask;     // the relevant set; only these cards of pattern take part in matching
    uint8_t upper;    // the side on lead is known not to reach this many tricks
    uint8_t lower;    // the side on lead is known to reach this many tricks
};

using EntryList = std::vector<TableEntry>;

class TranspositionTable {
  public:
    static constexpr int kSlots = 56;  // 4 * completed tricks + seat on lead

    // Answers +1 when the side of `seat` surely reaches `target`, -1 when it surely does not,
    // 0 when the table does not decide. On +1 and -1 ORs the deciding entry's mask into `relevant`.
    int probe(const Position& position, Seat seat, int32_t target, CardSet& relevant);
    void storeSuccess(const Position& position, Seat seat, CardSet relevant, int32_t target);
    void storeFailure(const Position& position, Seat seat, CardSet relevant, int32_t target);
    void clearTable();

    // Number of entries stored since creation or the last clear.
    uint64_t entryCount() const { return entries_; }

  private:
    EntryList& listFor(const Position& position, Seat seat);

    std::array<std::map<ShapeKey, EntryList>, kSlots> maps_;
    uint64_t entries_ = 0;
};
