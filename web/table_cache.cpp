#include "web/table_cache.h"

#include <malloc.h>

#include <algorithm>

TableCache::Lease::~Lease() {
    if (game_) cache_->giveBack(std::move(key_), std::move(game_));
}

TableCache::TableCache(uint64_t budgetBytes, uint64_t tableBudgetBytes)
    : budgetBytes_(budgetBytes), tableBudgetBytes_(tableBudgetBytes) {}

TableCache::Lease TableCache::acquire(const std::string& key, const tenace::Deal& deal,
                                     tenace::Strain trumps, tenace::Seat declarer) {
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(idle_.begin(), idle_.end(),
                                        [&](const Idle& idle) { return idle.key == key; });
        if (found != idle_.end()) {
            std::unique_ptr<tenace::Game> game = std::move(found->game);
            idleBytes_ -= found->bytes;
            idle_.erase(found);
            return Lease(*this, key, std::move(game));
        }
    }
    return Lease(*this, key,
                 std::make_unique<tenace::Game>(deal, trumps, declarer, tableBudgetBytes_));
}

std::string TableCache::keyOf(const tenace::Deal& deal, tenace::Strain trumps,
                              tenace::Seat declarer) {
    return deal.toString() + ' ' + tenace::toString(trumps) + ' ' + tenace::toString(declarer);
}

bool TableCache::holds(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    return std::any_of(idle_.begin(), idle_.end(), [&](const Idle& idle) { return idle.key == key; });
}

uint64_t TableCache::idleBytes() const {
    const std::lock_guard lock(mutex_);
    return idleBytes_;
}

void TableCache::giveBack(std::string key, std::unique_ptr<tenace::Game> game) {
    std::list<Idle> dropped;
    {
        const std::lock_guard lock(mutex_);
        const auto same = std::find_if(idle_.begin(), idle_.end(),
                                       [&](const Idle& idle) { return idle.key == key; });
        if (same != idle_.end()) {
            idleBytes_ -= same->bytes;
            dropped.splice(dropped.end(), idle_, same);
        }
        const uint64_t bytes = game->tableBytesInUse();
        idle_.push_front({std::move(key), std::move(game), bytes});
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
