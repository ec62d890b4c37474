#pragma once

#include <cstdint>

#include "core/rule_kernels.h"

namespace brindle {

// Over a packed row's W neighbourhoods (l, c, r): how many have c live,
// l and c live, l and r live, and all three live. The eight
// neighbourhoods' counts follow from these by inclusion and exclusion.
struct PairCounts {
    std::int64_t c = 0, lc = 0, lr = 0, lcr = 0;
    bool operator==(const PairCounts&) const = default;
};

// The pair counts of a row of `width` cells packed 64 a word (cell x in
// bit x % 64 of word x / 64, the bits past the last cell 0), `left` the
// cell a step reads left of cell 0 and `right` the one right of cell
// W-1. At the widest level this processor runs, chosen once.
PairCounts CountPairs(const std::uint64_t* words, int width, bool left, bool right);
// As CountPairs, at a level this processor runs.
PairCounts CountPairs(KernelLevel level, const std::uint64_t* words, int width, bool left, bool right);

}  // namespace brindle
