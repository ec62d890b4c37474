#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/big_count.h"
#include "core/edges.h"

namespace brindle {

// A row of cells, one value each: 1 live, 0 dead.
using CellRow = std::vector<std::uint8_t>;

// The rows a rule maps onto a given row, read from the rule's de Bruijn
// graph: a node is a pair of neighbouring cells (x[k-1], x[k]) and an
// edge (a, b) -> (b, c) is allowed at column k when the rule takes the
// pattern (a, b, c) to row[k]. A predecessor is a walk across the row's
// columns that the edges close: on the ring it ends where it started; on
// dead, live and mirror edges its first and last nodes hold what lies
// beyond the ends. Every question is answered in time linear in the
// width. Open edges have no such rows (the line outside is unbounded):
// callers never pass them.
// Whether no row steps to the row of `width` cells (at least one) packed in
// `words`, cell x at bit x % 64 of word x / 64: a Garden of Eden. The same
// answer as Predecessors::None, from a single pass that allocates nothing.
bool IsGardenOfEden(int rule, const std::uint64_t* words, int width, Edges edges);

class Predecessors {
public:
    // The row must have at least one cell. `read` is told now and then how
    // many of its columns are read; it may throw to stop.
    Predecessors(int rule, CellRow row, Edges edges, const std::function<void(std::size_t columns)>& read = {});

    // How many rows the rule maps onto the row, exactly. `counted` is told
    // now and then how many columns are behind; it may throw to stop.
    BigCount Count(const std::function<void(std::size_t columns)>& counted = {}) const;
    // Whether none does: the row is a Garden of Eden.
    bool None() const;
    // The first `limit` of them, in the order of their cells read from
    // column 0 as binary digits (0 before 1).
    std::vector<CellRow> First(std::size_t limit) const;
    // Hands them to visit in the same order, one at a time, until it
    // returns false or `limit` have been handed.
    void Visit(std::size_t limit, const std::function<bool(const CellRow&)>& visit) const;
    // The one with the fewest cells different from the row itself, the
    // first in the order above among equals; nothing for a Garden of Eden.
    std::optional<CellRow> Closest() const;

private:
    // The walk's partial states: for each of the four first nodes (the
    // cells before and at column 0) and each of the four current nodes, a
    // bit of a 16-bit set, bit 4 * first + current.
    using Pairs = std::uint16_t;
    // The pairs once column 0 holds `cell`.
    Pairs Start(int cell) const;
    // The pairs once column + 1 holds `cell`, through the edges of column
    // `column` that make row[column].
    Pairs Advance(Pairs pairs, int column, int cell) const;
    // The pairs of the last node, column W-1, that the final edge closes.
    Pairs Closing() const;

    int rule_;
    CellRow row_;
    Edges edges_;
    // viable_[k]: the pairs at column k from which a walk can still close.
    std::vector<Pairs> viable_;
};

}  // namespace brindle
