/*
 * Finds where a row ends up by stepping it, then adds what only a whole basin field can tell. The
 * overload without a memory figure measures it and hands over to the other. That one searches for
 * the cycle, walks it for the least row, and uses this row to pick the basin out of the field.
 */
#include "core/row_basin.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

#include "core/available_memory.h"
#include "core/bit_ring.h"
#include "core/measures.h"

namespace brindle {
namespace {

// Expects no bits set at or above width. With width 4, row 1001 turns to 0011, 0110 and 1100, so
// the result is 0011.
std::uint64_t LeastRotation(std::uint64_t row, int width) {
    // A full word needs no mask, and making one would shift by 64, which is undefined.
    if (width == 64) {
        std::uint64_t least = row;
        for (int by = 1; by < 64; ++by) least = std::min(least, (row << by) | (row >> (64 - by)));
        return least;
    }
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    std::uint64_t least = row;
    for (int by = 1; by < width; ++by) least = std::min(least, ((row << by) | (row >> (width - by))) & mask);
    return least;
}

}  // namespace

RowBasin BasinOfRow(int rule, std::uint64_t row, int width, Edges edges, const BasinFieldProgress& progress,
                    int threads) {
    return BasinOfRow(rule, row, width, edges, AvailableMemoryBytes(), progress, threads);
}

RowBasin BasinOfRow(int rule, std::uint64_t row, int width, Edges edges, std::optional<std::uint64_t> available,
                    const BasinFieldProgress& progress, int threads) {
    if (edges == Edges::Open || width < 1 || width > MaxRowBasinWidth)
        throw std::invalid_argument("a row's basin needs 1 to 64 cells and edges other than open");
    BitRing ring(width, edges);
    ring.SetWords({row});
    const auto told = [&](std::int64_t steps) {
        if (progress) progress(static_cast<std::uint64_t>(steps), 0);
    };
    const std::optional<Cycle> cycle = FindCycle(ring, rule, std::numeric_limits<std::int64_t>::max(), told);
    if (!cycle) throw std::logic_error("a row of at most 64 cells comes back within 2^63 steps");
    RowBasin found;
    found.period = static_cast<std::uint64_t>(cycle->period);
    found.transient = static_cast<std::uint64_t>(cycle->transient);
    std::int64_t steps = 0;
    const auto step = [&] {
        ring.Step(rule);
        if (++steps % 65536 == 0) told(cycle->transient + cycle->period + steps);
    };
    // The walk starts from the given row; after transient steps the ring is on the cycle, so the
    // next period steps meet each of its rows once.
    for (std::uint64_t i = 0; i < found.transient; ++i) step();
    found.attractor = std::numeric_limits<std::uint64_t>::max();
    for (std::uint64_t i = 0; i < found.period; ++i) {
        const std::uint64_t on = ring.Words()[0];
        found.attractor = std::min(found.attractor, edges == Edges::Ring ? LeastRotation(on, width) : on);
        step();
    }
    // Without a field, size and height stay empty while the cycle's figures still stand.
    if (width > MaxBasinWidth || BasinFieldRefusal(width, edges, available)) return found;
    const BasinField field = ComputeBasinField(rule, width, edges, progress, threads);
    for (const BasinKind& kind : field.kinds)
        if (kind.basin.attractor == found.attractor) {
            found.size = kind.basin.size;
            found.height = kind.basin.height;
        }
    return found;
}

}  // namespace brindle
