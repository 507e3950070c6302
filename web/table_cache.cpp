#include "web/table_cache.h"

#include <malloc.h>

#include <algorithm>

#include "model/notation.h"

TableCache::Lease::~Lease() {
    if (table_) cache_->giveBack(std::move(key_), std::move(table_));
}

TableCache::TableCache(uint64_t budgetBytes, uint64_t tableBudgetBytes)
    : budgetBytes_(budgetBytes), tableBudgetBytes_(tableBudgetBytes) {}

TableCache::Lease TableCache::acquire(const std::string& key) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(idle_.begin(), idle_.end(),
                                        [&](const Idle& idle) { return idle.key == key; });
        if (found != idle_.end()) {
            std::unique_ptr<TranspositionTable> table = std::move(found->table);
            idleBytes_ -= found->bytes;
            idle_.erase(found);
            return Lease(*this, key, std::move(table));
        }
    }
    return Lease(*this, key,
                 std::make_unique<TranspositionTable>(SearchMode::accelerated, tableBudgetBytes_));
}

std::string TableCache::keyOf(const Deal& deal) {
    return dealString(deal) + ' ' + strainChar(deal.trumps) + ' ' + seatChar(deal.declarer);
}

bool TableCache::holds(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    return std::any_of(idle_.begin(), idle_.end(), [&](const Idle& idle) { return idle.key == key; });
}

uint64_t TableCache::idleBytes() const {
    const std::lock_guard lock(mutex_);
    return idleBytes_;
}

void TableCache::giveBack(std::string key, std::unique_ptr<TranspositionTable> table) {
    std::list<Idle> dropped;
    {
        const std::lock_guard lock(mutex_);
        const auto same = std::find_if(idle_.begin(), idle_.end(),
                                       [&](const Idle& idle) { return idle.key == key; });
        if (same != idle_.end()) {
            idleBytes_ -= same->bytes;
            dropped.splice(dropped.end(), idle_, same);
        }
        const uint64_t bytes = table->bytesInUse();
        idle_.push_front({std::move(key), std::move(table), bytes});
        idleBytes_ += bytes;
        while (!idle_.empty() && idleBytes_ > budgetBytes_) {
            idleBytes_ -= idle_.back().bytes;
            dropped.splice(dropped.end(), idle_, std::prev(idle_.end()));
        }
    }
    if (dropped.empty()) return;
    // Freed outside the lock, then handed back to the system: a table's many small lists would
    // otherwise stay with the allocator, and the process would hold far more than its budget.
    dropped.clear();
    malloc_trim(0);
}
