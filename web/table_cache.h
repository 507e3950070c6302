// Transposition tables kept between requests, one per deal, trumps and declarer, so that
// successive positions of one deal build on what earlier solves learnt, as interactive play does.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "solver/transtable.h"

class TableCache {
  public:
    // A table lent to one request; it goes back to the cache when the lease ends.
    class Lease {
      public:
        Lease(TableCache& cache, std::string key, std::unique_ptr<TranspositionTable> table)
            : cache_(&cache), key_(std::move(key)), table_(std::move(table)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();
        TranspositionTable& table() { return *table_; }

      private:
        TableCache* cache_;
        std::string key_;
        std::unique_ptr<TranspositionTable> table_;
    };

    // Idle tables together hold at most `budgetBytes`; each table alone is bounded by
    // `tableBudgetBytes` while in use.
    explicit TableCache(uint64_t budgetBytes,
                        uint64_t tableBudgetBytes = TranspositionTable::kDefaultBudgetBytes);

    // The idle table of the key, or a new one when it has none or its table is lent out.
    Lease acquire(const std::string& key);

    // The key of a deal with its trumps and declarer.
    static std::string keyOf(const Deal& deal);

    bool holds(const std::string& key) const;
    uint64_t idleBytes() const;

  private:
    struct Idle {
        std::string key;
        std::unique_ptr<TranspositionTable> table;
        uint64_t bytes;
    };

    // Keeps the table as the most recently used one (replacing an idle table of the same key),
    // then drops the least recently used ones until the idle tables fit the budget.
    void giveBack(std::string key, std::unique_ptr<TranspositionTable> table);

    const uint64_t budgetBytes_;
    const uint64_t tableBudgetBytes_;
    mutable std::mutex mutex_;
    std::list<Idle> idle_;  // most recently used first
    uint64_t idleBytes_ = 0;
};
