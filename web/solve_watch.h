// Stopping a solve nobody waits for: a thread of its own watches the client's connection and
// the clock, and cancels the solve once the client has closed its end or the time limit has
// passed, whichever comes first. The library's calls watch its token.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "tenace/solve.h"

class SolveWatch {
  public:
    // Watches `socket` (-1: no client, only the time) for `limit` from now.
    SolveWatch(int socket, std::chrono::milliseconds limit);
    SolveWatch(const SolveWatch&) = delete;
    SolveWatch& operator=(const SolveWatch&) = delete;
    // Ends the watch at once.
    ~SolveWatch();

    const tenace::CancelToken* token() const { return &cancel_; }
    // Cancels the solve now: the one waiting for it has given up.
    void cancel() { cancel_.cancel(); }
    // Whether the flag was set because the time ran out.
    bool timedOut() const { return timedOut_.load(); }

  private:
    void watch(int socket, std::chrono::steady_clock::time_point deadline);

    tenace::CancelToken cancel_;
    std::atomic<bool> timedOut_{false};
    std::atomic<bool> ending_{false};
    int wake_;  // an eventfd the destructor signals
    std::thread thread_;
};
