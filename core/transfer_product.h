#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/big_count.h"

namespace brindle {

// Walks through a sequence of 4 x 4 matrices of 0 and 1 (entry [i][j]: a
// step may go from node i to node j), each row of each with at most two
// ones, so that a product of n of them holds numbers below 2^(n+1).
using StepMatrix = std::array<std::array<std::uint8_t, 4>, 4>;

// For each start node i and end node j, the number of walks from i to j
// through the matrices steps[0], steps[1], ... in turn, exactly: the
// product of the matrices, made as a tree of products of halves, so that
// n matrices take about as long as a few multiplications of n-bit numbers
// (GMP's, sub-quadratic) rather than n additions of them. `done` is told
// now and then how many matrices are taken; it may throw to stop.
std::array<std::array<BigCount, 4>, 4> WalkCounts(const std::vector<const StepMatrix*>& steps,
                                                  const std::function<void(std::size_t taken)>& done = {});

}  // namespace brindle
