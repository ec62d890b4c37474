#pragma once

#include <cstdint>

namespace brindle {

class BitRing;

// The cells of an open line that differ from its far background (where the
// background is dead, its live cells): how many, and the outermost, by
// position from column 0 of the row. A line all background has none, and
// then left 0 and right -1 (an empty span: right - left + 1 = 0).
struct WholeLine {
    std::uint64_t live = 0;
    std::int64_t left = 0;
    std::int64_t right = -1;
    friend bool operator==(const WholeLine&, const WholeLine&) = default;
};

// The whole line an open-edged ring keeps (with a look-ahead, only the
// cells it keeps); other edges: the row's live cells.
WholeLine WholeLineOf(const BitRing& ring);

}  // namespace brindle
