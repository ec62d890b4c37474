#pragma once

// The plain model of a small row's global dynamics: every row stepped by
// the bit ring, one at a time, and what follows from that by brute force.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/bit_ring.h"
#include "core/predecessors.h"

namespace brindle {

inline CellRow CellsOf(std::uint64_t row, int width) {
    CellRow cells(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) cells[static_cast<std::size_t>(x)] = (row >> x) & 1;
    return cells;
}

// next[x]: the row x steps to, cell c of a row in its bit c.
inline std::vector<std::uint32_t> StepEveryRow(int rule, int width, Edges edges) {
    std::vector<std::uint32_t> next(std::size_t{1} << width);
    BitRing ring(width, edges);
    for (std::uint64_t row = 0; row < next.size(); ++row) {
        ring.SetCells(CellsOf(row, width));
        ring.Step(rule);
        next[row] = static_cast<std::uint32_t>(ring.Words()[0]);
    }
    return next;
}

}  // namespace brindle
