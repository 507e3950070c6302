// A bound on the solves that run at once: a request takes a slot or is answered busy.
#pragma once

#include <atomic>
#include <memory>

class SolveSlots {
  public:
    explicit SolveSlots(int count) : free_(count) {}

    // Holds one slot until destroyed.
    class Slot {
      public:
        explicit Slot(SolveSlots& slots) : slots_(slots) {}
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() { slots_.free_.fetch_add(1); }

      private:
        SolveSlots& slots_;
    };

    // A slot, or null when all are taken.
    std::unique_ptr<Slot> tryTake() {
        int free = free_.load();
        while (free > 0)
            if (free_.compare_exchange_weak(free, free - 1)) return std::make_unique<Slot>(*this);
        return nullptr;
    }

    int freeCount() const { return free_.load(); }

  private:
    std::atomic<int> free_;
};
