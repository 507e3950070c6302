// Stopping a solve from another thread.
#pragma once

#include <atomic>
#include <cstdint>

// Set by another thread to stop the solves that watch it; it is never cleared by them.
using StopFlag = std::atomic<bool>;

// Thrown out of a solve that saw its stop flag set. The solve's bounds are then incomplete;
// the transposition table stays sound, since it only ever holds answers of finished searches.
struct SolveStopped {};

// How many leader nodes pass between two looks at the stop flag: a few hundred microseconds
// of search, and a look too rare to cost anything.
inline constexpr uint64_t kStopCheckNodes = 4096;
