// The tables of the deals of one run, so that a deal that comes again (a club's file holds each
// deal once per table) is solved once, and a copy read while its deal is being solved waits for
// that solve instead of starting its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/cards.h"
#include "tenace/types.h"

// A deal as two words: two bits for the seat of each card.
using DealKey = std::array<uint64_t, 2>;
DealKey dealKey(const Deal& deal);

struct DealKeyHash {
    size_t operator()(const DealKey& key) const {
        return static_cast<size_t>((key[0] * 0x9E3779B97F4A7C15ull) ^ key[1]);
    }
};

// Holds the tables of the last `capacity` distinct deals solved, so that memory stays bounded
// whatever the input; `Waiter` is what the caller hands back to a record once its deal is solved.
template <typename Waiter>
class DealCache {
  public:
    explicit DealCache(size_t capacity) : capacity_(capacity) {}

    enum class Lookup { solved, solving, unknown };

    // solved: `table` is the deal's. solving: the waiter is queued for the solve under way.
    // unknown: the caller solves the deal and then calls `finish`.
    Lookup request(const Deal& deal, Waiter waiter, tenace::Table& table) {
        const DealKey key = dealKey(deal);
        const auto found = entries_.find(key);
        if (found == entries_.end()) {
            entries_.emplace(key, Entry{});
            return Lookup::unknown;
        }
        if (found->second.table) {
            table = *found->second.table;
            return Lookup::solved;
        }
        found->second.waiting.push_back(std::move(waiter));
        return Lookup::solving;
    }

    // The solve of the deal has ended, with its table or without one (it failed, and is
    // forgotten); returns the waiters queued for it.
    std::vector<Waiter> finish(const Deal& deal, const std::optional<tenace::Table>& table) {
        const DealKey key = dealKey(deal);
        const auto found = entries_.find(key);
        std::vector<Waiter> waiting = std::move(found->second.waiting);
        if (!table) {
            entries_.erase(found);
            return waiting;
        }
        found->second = Entry{table, {}};
        solvedOrder_.push_back(key);
        if (solvedOrder_.size() > capacity_) {
            entries_.erase(solvedOrder_.front());
            solvedOrder_.pop_front();
        }
        return waiting;
    }

  private:
    struct Entry {
        std::optional<tenace::Table> table;  // empty while the deal is being solved
        std::vector<Waiter> waiting;
    };

    size_t capacity_;
    std::unordered_map<DealKey, Entry, DealKeyHash> entries_;
    std::deque<DealKey> solvedOrder_;  // solved deals, oldest first
};
