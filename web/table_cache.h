// Games kept between requests, one per deal, trumps and declarer, so that successive positions
// of one deal build on what earlier solves learnt, as interactive play does: each game keeps
// its transposition table.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "tenace/game.h"

class TableCache {
  public:
    // A game lent to one request; it goes back to the cache when the lease ends.
    class Lease {
      public:
        Lease(TableCache& cache, std::string key, std::unique_ptr<tenace::Game> game)
            : cache_(&cache), key_(std::move(key)), game_(std::move(game)) {}
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();
        tenace::Game& game() { return *game_; }

      private:
        TableCache* cache_;
        std::string key_;
        std::unique_ptr<tenace::Game> game_;
    };

    // The tables of idle games together hold at most `budgetBytes`; each game's table alone is
    // bounded by `tableBudgetBytes` while in use.
    explicit TableCache(uint64_t budgetBytes,
                        uint64_t tableBudgetBytes = tenace::kDefaultTableBytes);

    // The idle game of the key, or a new game of the deal, trumps and declarer when it has none
    // or its game is lent out. The key names the game: keyOf of the same three.
    Lease acquire(const std::string& key, const tenace::Deal& deal, tenace::Strain trumps,
                  tenace::Seat declarer);

    static std::string keyOf(const tenace::Deal& deal, tenace::Strain trumps,
                             tenace::Seat declarer);

    bool holds(const std::string& key) const;
    uint64_t idleBytes() const;

  private:
    struct Idle {
        std::string key;
        std::unique_ptr<tenace::Game> game;
        uint64_t bytes;
    };

    // Keeps the game as the most recently used one (replacing an idle game of the same key),
    // then drops the least recently used ones until the idle games' tables fit the budget.
    void giveBack(std::string key, std::unique_ptr<tenace::Game> game);

    const uint64_t budgetBytes_;
    const uint64_t tableBudgetBytes_;
    mutable std::mutex mutex_;
    std::list<Idle> idle_;  // most recently used first
    uint64_t idleBytes_ = 0;
};
