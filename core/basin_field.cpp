/*
 * Steps packed rows of cells through a lookup table, and turns a rule, a width and edges into a
 * sorted list of basin kinds. RowStep fills its table once, in the constructor, and only reads it
 * afterwards. ComputeBasinField leaves the search to ComputeChainedKinds and puts the result in
 * order. It checks no argument itself, so BasinFieldRefusal has to be asked first.
 */
#include "core/basin_field.h"

#include <tuple>
#include <utility>

#include "core/available_memory.h"
#include "core/basin_chains.h"

namespace brindle {

RowStep::RowStep(int rule, int width, Edges edges)
    : width_(width), edges_(edges), mask_((std::uint64_t{1} << width) - 1) {
    // Bit i of around is the left neighbour of output cell i, bit i + 1 the cell itself and bit i
    // + 2 its right neighbour. Under rule 110, around = 2 gives pattern 2 for cell 0 (next state
    // 1) and pattern 4 for cell 1 (next state 0), so the entry is 1.
    for (int around = 0; around < 1024; ++around) {
        int next = 0;
        for (int i = 0; i < 8; ++i) {
            const int pattern = 4 * ((around >> i) & 1) + 2 * ((around >> (i + 1)) & 1) + ((around >> (i + 2)) & 1);
            next |= ((rule >> pattern) & 1) << i;
        }
        bytes_[around] = static_cast<std::uint8_t>(next);
    }
}

std::uint64_t RowStep::operator()(std::uint64_t row) const {
    const std::uint64_t first = row & 1, last = (row >> (width_ - 1)) & 1;
    std::uint64_t before = 0, after = 0;
    switch (edges_) {
        case Edges::Ring:
            before = last, after = first;
            break;
        case Edges::Live:
            before = after = 1;
            break;
        case Edges::Mirror:
            before = first, after = last;
            break;
        default:
            break;
    }
    // Cell x moves to bit x + 1, so the 10 bits from shift on begin with the left neighbour of
    // cell shift. At width 32 the line takes 34 bits, hence the 64-bit word.
    const std::uint64_t line = before | (row << 1) | (after << (width_ + 1));
    std::uint64_t next = 0;
    for (int shift = 0; shift < width_; shift += 8) next |= std::uint64_t{bytes_[(line >> shift) & 0x3FF]} << shift;
    // The table yields whole bytes: at width 10 the second one also sets bits 10 to 15, which are
    // no cells of the row.
    return next & mask_;
}

bool ListedBefore(const Basin& a, const Basin& b) {
    // Size is compared with a and b swapped, which puts the larger basin first while the other
    // fields ascend.
    return std::tie(b.size, a.period, a.height, a.gardens, a.attractor) <
           std::tie(a.size, b.period, b.height, b.gardens, b.attractor);
}

std::uint64_t BasinField::Basins() const {
    std::uint64_t basins = 0;
    for (const BasinKind& kind : kinds) basins += kind.count;
    return basins;
}

std::uint64_t BasinFieldBytes(int width, Edges edges) { return ChainedKindsBytes(width, edges, false); }

std::optional<std::string> BasinFieldRefusal(int width, Edges edges) {
    return BasinFieldRefusal(width, edges, AvailableMemoryBytes());
}

std::optional<std::string> BasinFieldRefusal(int width, Edges edges, std::optional<std::uint64_t> available) {
    if (edges == Edges::Open)
        return std::string("open edges have no end to their rows: basins need ring, dead, live or mirror edges");
    if (width < 1 || width > MaxBasinWidth)
        return "the width must be 1 to " + std::to_string(MaxBasinWidth) + " cells for basins";
    // The width must have passed its check by here; when the available memory is unknown, nothing
    // is refused on its account.
    const std::uint64_t needed = BasinFieldBytes(width, edges);
    if (available && needed > *available)
        return "the basins of " + std::to_string(width) + " cells need up to " + std::to_string(needed) +
               " bytes of memory (" + std::to_string(needed >> 20) + " MB), and " + std::to_string(*available) +
               " bytes (" + std::to_string(*available >> 20) + " MB) are available";
    return std::nullopt;
}

BasinField ComputeBasinField(int rule, int width, Edges edges, const BasinFieldProgress& progress, int threads) {
    ChainedKinds found = ComputeChainedKinds(rule, width, edges, false, progress, threads);
    SortKinds(found.kinds, found.shapes);
    return BasinField{rule, width, edges, std::move(found.kinds)};
}

}  // namespace brindle
