#include "core/row_classes.h"

#include <utility>

#include "core/available_memory.h"
#include "core/basin_field.h"

namespace brindle {
namespace {

bool Rotates(Edges edges) { return edges == Edges::Ring; }

std::uint64_t DenseRows(int width, Edges edges) {
    if (!Rotates(edges) || width < 3) return std::uint64_t{1} << width;
    return std::uint64_t{1} << (width - 2);
}

// Sums f(d) phi(width / d) over the divisors d of width.
template <class F>
std::uint64_t SumOverDivisors(int width, F f) {
    std::uint64_t sum = 0;
    for (int d = 1; d <= width; ++d) {
        if (width % d != 0) continue;
        const int e = width / d;
        int phi = 0;
        for (int k = 1; k <= e; ++k) phi += std::gcd(k, e) == 1 ? 1 : 0;
        sum += static_cast<std::uint64_t>(phi) * f(d);
    }
    return sum;
}

// Calls visit(row) for every row of `width` cells with no two dead cells
// next to each other around the ring, in increasing order.
template <class Visit>
void ForEachRowWithoutDeadPairs(int width, Visit visit) {
    // Cells from the highest down: cell `at` may be dead only when the one
    // above it is live, and cell 0 only when cell width - 1 is too.
    const auto extend = [&](auto& self, std::uint64_t row, int at) -> void {
        if (at < 0) {
            if (((row & 1) | ((row >> (width - 1)) & 1)) != 0) visit(row);
            return;
        }
        const bool above = at == width - 1 || ((row >> (at + 1)) & 1);
        if (above) self(self, row, at - 1);
        self(self, row | (std::uint64_t{1} << at), at - 1);
    };
    extend(extend, 0, width - 1);
}

}  // namespace

std::uint64_t RowClassCount(int width, Edges edges) {
    if (edges != Edges::Ring) return std::uint64_t{1} << width;
    return SumOverDivisors(width, [](int d) { return std::uint64_t{1} << d; }) / static_cast<std::uint64_t>(width);
}

// As RowClassCount with the Lucas numbers (the rings of d cells without
// two dead neighbours) for 2^d.
std::uint64_t SparseClassCount(int width) {
    const auto lucas = [](int d) {
        std::uint64_t before = 2, now = 1;  // L(0), L(1)
        for (int i = 1; i < d; ++i) now = std::exchange(before, now) + now;
        return now;
    };
    return SumOverDivisors(width, lucas) / static_cast<std::uint64_t>(width);
}

ClassSlots::ClassSlots(int width, Edges edges) : rotations_(Rotates(edges)), dense_(DenseRows(width, edges)) {
    if (dense_ == std::uint64_t{1} << width) return;
    sparse_.reserve(SparseClassCount(width));
    const RowClasses classes(width, true);
    ForEachRowWithoutDeadPairs(width, [&](std::uint64_t row) {
        if (classes.IsLeast(row)) sparse_.push_back(static_cast<std::uint32_t>(row));
    });
}

std::uint64_t ClassSlots::SizeFor(int width, Edges edges) {
    const std::uint64_t dense = DenseRows(width, edges);
    return dense == std::uint64_t{1} << width ? dense : dense + SparseClassCount(width);
}

std::uint64_t ClassSlots::Bytes(int width, Edges edges) {
    if (DenseRows(width, edges) == std::uint64_t{1} << width) return 0;
    return InWholePages(SparseClassCount(width) * sizeof(std::uint32_t));
}

}  // namespace brindle
