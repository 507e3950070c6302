// Endings side by side with the peer library: for each number of tricks left, random positions
// at a trick's lead solved by both, and how the leader nodes compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/peer_solver.h"

// `count` random endings for each of 3 to 9 tricks left (seeded by `seed`): per count the
// spread of the node ratio ours / the peer's and the positions of the largest ratios as
// arguments of runEnding. Returns 1 if the two solvers disagree on any position.
int runEndings(const PeerLibrary& peer, size_t count, uint64_t seed);

// One ending, given as a deal string of equal hands ("N:AK.. ..."), the trumps and the seat on
// lead (their letters): both solvers' answers and nodes. Returns 2 when the arguments name no
// such ending, 1 when the solvers disagree.
int runEnding(const PeerLibrary& peer, const std::string& deal, const std::string& trumps,
              const std::string& leader);
