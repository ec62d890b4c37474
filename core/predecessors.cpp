/*
 * Finds the rows that an 8-bit rule maps onto a given row, by following sets of pairs: the node a
 * walk started on and the node it is on now. The constructor sweeps from the last column back to
 * column 0 and keeps the pairs that can still close, which None and Visit then intersect with the
 * pairs a walk can have. Count multiplies step matrices instead, and Closest makes its own
 * backward pass over costs. IsGardenOfEden sweeps forward with a single set and stores nothing per
 * column.
 */
#include "core/predecessors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <utility>

#include "core/transfer_product.h"

namespace brindle {
namespace {

constexpr int PairCount = 16;
int FirstOf(int pair) { return pair / 4; }
int NodeOf(int pair) { return pair % 4; }
// The two nodes are the digits of a base 4 number: first 2 and node 3 give pair 11, and 11 / 4 and
// 11 % 4 give them back.
int PairOf(int first, int node) { return 4 * first + node; }

// The first nodes (cell before column 0, cell at column 0) the edges allow.
bool StartAllowed(Edges edges, int node) {
    // A node's high bit is its left cell: node 2 is a live cell before column 0 and a dead one at
    // it.
    const int before = node >> 1, cell = node & 1;
    switch (edges) {
        case Edges::Dead:
            return before == 0;
        case Edges::Live:
            return before == 1;
        case Edges::Mirror:
            return before == cell;
        default:
            return true;  // the ring's is the last cell, checked on closing
    }
}

// Whether a walk that started at `first` may end at node (cell at W-1,
// cell beyond it).
bool EndAllowed(Edges edges, int first, int node) {
    const int cell = node >> 1, beyond = node & 1;
    switch (edges) {
        case Edges::Dead:
            return beyond == 0;
        case Edges::Live:
            return beyond == 1;
        case Edges::Mirror:
            return beyond == cell;
        default:
            // On the ring the last cell and the one beyond it are the cell before column 0 and
            // cell 0, which is the node the walk started on.
            return node == first;
    }
}

// reaches[wanted][pair]: the pairs (bits of a 16-bit set) a column more
// reaches from `pair`, either cell next, through the edges that make
// `wanted`.
using PairReaches = std::array<std::array<std::uint16_t, PairCount>, 2>;
PairReaches PairReachesOf(int rule) {
    PairReaches reaches{};
    for (int wanted = 0; wanted < 2; ++wanted)
        for (int pair = 0; pair < PairCount; ++pair)
            for (int cell = 0; cell < 2; ++cell) {
                // The node's two cells and the next one, read as three bits. From node 2 (1, 0),
                // cell 0 gives pattern 4 (100); bit 4 of rule 110 is 0, so this edge serves
                // columns where the row holds 0, and pattern & 3 leads to node 0.
                const int pattern = 2 * NodeOf(pair) + cell;
                if (((rule >> pattern) & 1) == wanted)
                    reaches[static_cast<std::size_t>(wanted)][static_cast<std::size_t>(pair)] |=
                        static_cast<std::uint16_t>(1u << PairOf(FirstOf(pair), pattern & 3));
            }
    return reaches;
}

}  // namespace

// viable_ takes its size from row_, which must be filled first, so row_ has to stay declared
// before viable_.
Predecessors::Predecessors(int rule, CellRow row, Edges edges, const std::function<void(std::size_t columns)>& read)
    : rule_(rule & 0xFF), row_(std::move(row)), edges_(edges), viable_(row_.size()) {
    const int last = static_cast<int>(row_.size()) - 1;
    viable_[static_cast<std::size_t>(last)] = Closing();
    const PairReaches reaches = PairReachesOf(rule_);
    for (int k = last - 1; k >= 0; --k) {
        // A pair is viable here if at least one pair it reaches, through the edges that make
        // row[k], is viable one column on. This needs column k + 1 to be done already, hence the
        // backward order.
        const auto& reach = reaches[row_[static_cast<std::size_t>(k)]];
        const Pairs ahead = viable_[static_cast<std::size_t>(k + 1)];
        Pairs pairs = 0;
        for (int pair = 0; pair < PairCount; ++pair)
            if (reach[static_cast<std::size_t>(pair)] & ahead) pairs |= Pairs(1u << pair);
        viable_[static_cast<std::size_t>(k)] = pairs;
        if (read && (last - k) % 4096 == 0) read(static_cast<std::size_t>(last - k));
    }
    if (read) read(static_cast<std::size_t>(last));
}

Predecessors::Pairs Predecessors::Start(int cell) const {
    Pairs pairs = 0;
    // The two nodes whose right cell is `cell`: 0 and 2, or 1 and 3. A walk starts with its first
    // and current node the same.
    for (int node = cell; node < 4; node += 2)
        if (StartAllowed(edges_, node)) pairs |= Pairs(1u << PairOf(node, node));
    return pairs;
}

Predecessors::Pairs Predecessors::Advance(Pairs pairs, int column, int cell) const {
    const int wanted = row_[static_cast<std::size_t>(column)];
    Pairs next = 0;
    for (int pair = 0; pair < PairCount; ++pair) {
        if (!((pairs >> pair) & 1)) continue;
        const int pattern = 2 * NodeOf(pair) + cell;
        // The first node is carried along unchanged, as the ring's closing test needs it at the
        // far end. One pair and one cell lead to at most one pair, which Closest relies on.
        if (((rule_ >> pattern) & 1) == wanted) next |= Pairs(1u << PairOf(FirstOf(pair), pattern & 3));
    }
    return next;
}

Predecessors::Pairs Predecessors::Closing() const {
    const int last = static_cast<int>(row_.size()) - 1;
    const int wanted = row_[static_cast<std::size_t>(last)];
    Pairs pairs = 0;
    for (int pair = 0; pair < PairCount; ++pair)
        for (int beyond = 0; beyond < 2; ++beyond) {
            const int pattern = 2 * NodeOf(pair) + beyond;
            if (((rule_ >> pattern) & 1) == wanted && EndAllowed(edges_, FirstOf(pair), pattern & 3))
                pairs |= Pairs(1u << pair);
        }
    return pairs;
}

// The walks' counts as a product of the columns' step matrices (from node
// (x[k-1], x[k]) to (x[k], x[k+1]) where the rule makes row[k]); the
// first node a walk starts on is the one the edges close it with.
BigCount Predecessors::Count(const std::function<void(std::size_t columns)>& counted) const {
    // Each of the eight patterns puts a single 1 in one of two matrices, chosen by the cell the
    // rule makes of it. The columns then point to these two, so a wide row copies no matrices.
    std::array<StepMatrix, 2> steps{};
    for (int node = 0; node < 4; ++node)
        for (int cell = 0; cell < 2; ++cell) {
            const int pattern = 2 * node + cell;
            steps[static_cast<std::size_t>((rule_ >> pattern) & 1)][static_cast<std::size_t>(node)]
                 [static_cast<std::size_t>(pattern & 3)] = 1;
        }
    std::vector<const StepMatrix*> columns;
    columns.reserve(row_.size() - 1);
    // The last column is left out: its edge leads to the cell beyond the row, and Closing accounts
    // for it.
    for (std::size_t k = 0; k + 1 < row_.size(); ++k) columns.push_back(&steps[row_[k]]);
    const auto walks = WalkCounts(columns, counted);
    const Pairs starts = Start(0) | Start(1);
    const Pairs closing = Closing();
    BigCount count;
    // Each predecessor is counted once. Fixed and mirror edges settle the cell before column 0 at
    // the start; the ring allows both values there, but closing keeps the one that equals the last
    // cell.
    for (int first = 0; first < 4; ++first) {
        if (!((starts >> PairOf(first, first)) & 1)) continue;
        for (int node = 0; node < 4; ++node)
            if ((closing >> PairOf(first, node)) & 1)
                count += walks[static_cast<std::size_t>(first)][static_cast<std::size_t>(node)];
    }
    return count;
}

bool IsGardenOfEden(int rule, const std::uint64_t* words, int width, Edges edges) {
    rule &= 0xFF;
    const PairReaches reach = PairReachesOf(rule);
    const auto cellAt = [words](int x) { return static_cast<int>((words[x / 64] >> (x % 64)) & 1); };
    unsigned pairs = 0;
    for (int node = 0; node < 4; ++node)
        if (StartAllowed(edges, node)) pairs |= 1u << PairOf(node, node);
    // An empty set can never fill again, so the pass ends early, and the loop below then finds
    // nothing that closes.
    for (int x = 0; x + 1 < width && pairs != 0; ++x) {
        const auto& next = reach[static_cast<std::size_t>(cellAt(x))];
        unsigned reached = 0;
        // left & (left - 1) clears the lowest set bit, so the loop visits just the pairs that are
        // in the set.
        for (unsigned left = pairs; left != 0; left &= left - 1)
            reached |= next[static_cast<std::size_t>(std::countr_zero(left))];
        pairs = reached;
    }
    const int wanted = cellAt(width - 1);
    for (; pairs != 0; pairs &= pairs - 1) {
        const int pair = std::countr_zero(pairs);
        for (int beyond = 0; beyond < 2; ++beyond) {
            const int pattern = 2 * NodeOf(pair) + beyond;
            if (((rule >> pattern) & 1) == wanted && EndAllowed(edges, FirstOf(pair), pattern & 3)) return false;
        }
    }
    return true;
}

bool Predecessors::None() const { return ((Start(0) | Start(1)) & viable_[0]) == 0; }

std::vector<CellRow> Predecessors::First(std::size_t limit) const {
    std::vector<CellRow> found;
    // Visit reuses one row for its calls, so each has to be copied to be kept.
    Visit(limit, [&](const CellRow& cells) {
        found.push_back(cells);
        return true;
    });
    return found;
}

// A depth-first search that tries 0 before 1 at each column, which gives the order promised.
// pairs[k] holds the state for the cells chosen up to column k, so going back to a column resumes
// from pairs[k - 1] with nothing recomputed.
void Predecessors::Visit(std::size_t limit, const std::function<bool(const CellRow&)>& visit) const {
    const int width = static_cast<int>(row_.size());
    std::vector<Pairs> pairs(row_.size());
    CellRow cells(row_.size(), 0);
    // Puts `cell` at column k if a walk can still close from there.
    const auto choose = [&](int k, int cell) {
        const Pairs next = (k == 0 ? Start(cell) : Advance(pairs[static_cast<std::size_t>(k - 1)], k - 1, cell)) &
                           viable_[static_cast<std::size_t>(k)];
        if (next == 0) return false;
        pairs[static_cast<std::size_t>(k)] = next;
        cells[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(cell);
        return true;
    };
    if (limit == 0 || !(choose(0, 0) || choose(0, 1))) return;
    // Every choice that leaves a viable pair leads to a predecessor, so the
    // search never backs out of a dead end.
    std::size_t handed = 0;
    int k = 0;
    for (;;) {
        while (k < width - 1) {
            ++k;
            if (!choose(k, 0)) choose(k, 1);
        }
        // After a row is handed over, the search goes back to the rightmost 0 that can become 1,
        // then fills the columns after it afresh. A cell that is 1 has had both its choices.
        if (!visit(cells) || ++handed == limit) return;
        while (k >= 0 && (cells[static_cast<std::size_t>(k)] == 1 || !choose(k, 1))) --k;
        if (k < 0) return;
    }
}

std::optional<CellRow> Predecessors::Closest() const {
    // Half the largest int, so adding 1 for a differing cell cannot overflow. The minimum with
    // Never keeps a dead end's cost from growing past it.
    constexpr int Never = std::numeric_limits<int>::max() / 2;
    const std::size_t width = row_.size();
    // rest[k][pair]: the fewest cells after column k that differ from the
    // row, over the walks from that pair that close.
    std::vector<std::array<int, PairCount>> rest(width);
    for (int pair = 0; pair < PairCount; ++pair)
        rest[width - 1][static_cast<std::size_t>(pair)] = (Closing() >> pair) & 1 ? 0 : Never;
    for (std::size_t k = width - 1; k-- > 0;)
        for (int pair = 0; pair < PairCount; ++pair) {
            int best = Never;
            for (int cell = 0; cell < 2; ++cell) {
                const Pairs to = Advance(Pairs(1u << pair), static_cast<int>(k), cell);
                if (to == 0) continue;
                // `to` holds exactly one pair here, and its index is the position of its one set
                // bit.
                const int cost = (cell != row_[k + 1]) + rest[k + 1][static_cast<std::size_t>(std::countr_zero(to))];
                best = std::min(best, cost);
            }
            rest[k][static_cast<std::size_t>(pair)] = best;
        }
    const auto costOf = [&](Pairs pairs, std::size_t k) {
        int best = Never;
        for (int pair = 0; pair < PairCount; ++pair)
            if ((pairs >> pair) & 1) best = std::min(best, rest[k][static_cast<std::size_t>(pair)]);
        return best;
    };
    CellRow cells(width, 0);
    Pairs pairs = 0;
    // Fixes the cells from the left, each time taking the one whose cheapest completion costs
    // least. The cells already fixed no longer matter to the comparison, so their cost is not
    // carried along.
    for (std::size_t k = 0; k < width; ++k) {
        int bestCost = Never;
        for (int cell = 0; cell < 2; ++cell) {
            const Pairs next = k == 0 ? Start(cell) : Advance(pairs, static_cast<int>(k - 1), cell);
            const int cost = (cell != row_[k]) + costOf(next, k);
            // Strictly less, so on a tie 0 stays chosen and the result comes first in Visit's
            // order.
            if (cost < bestCost) {
                bestCost = cost;
                cells[k] = static_cast<std::uint8_t>(cell);
            }
        }
        if (bestCost >= Never) return std::nullopt;
        pairs = k == 0 ? Start(cells[k]) : Advance(pairs, static_cast<int>(k - 1), cells[k]);
    }
    return cells;
}

}  // namespace brindle
