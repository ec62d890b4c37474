#include "core/line_measures.h"

#include <bit>

#include "core/bit_ring.h"

namespace brindle {

// Word by word over the cells kept, those unlike the background counted
// and the first and last found; positions from the row's column 0.
WholeLine WholeLineOf(const BitRing& ring) {
    const bool open = ring.EdgesKind() == Edges::Open;
    const std::vector<std::uint64_t>& words = open ? ring.LineWords() : ring.Words();
    const std::int64_t first = open ? -std::int64_t{ring.OutsideLeft()} : 0;
    const std::int64_t count = ring.Width() + (open ? ring.OutsideLeft() + ring.OutsideRight() : 0);
    const std::uint64_t fill = open && ring.Background() ? ~std::uint64_t{0} : 0;
    WholeLine line;
    bool any = false;
    for (std::int64_t w = 0; w * 64 < count; ++w) {
        std::uint64_t unlike = words[static_cast<std::size_t>(w)] ^ fill;
        const std::int64_t bits = count - 64 * w;
        if (bits < 64) unlike &= (std::uint64_t{1} << bits) - 1;
        if (unlike == 0) continue;
        line.live += static_cast<std::uint64_t>(std::popcount(unlike));
        if (!any) line.left = first + 64 * w + std::countr_zero(unlike);
        line.right = first + 64 * w + 63 - std::countl_zero(unlike);
        any = true;
    }
    return line;
}

}  // namespace brindle
