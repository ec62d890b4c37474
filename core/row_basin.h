#pragma once

#include <cstdint>
#include <optional>

#include "core/basin_field.h"
#include "core/edges.h"

namespace brindle {

// The widest row whose basin BasinOfRow finds: what one word holds.
inline constexpr int MaxRowBasinWidth = 64;

// Where one row goes, cell x of a row in bit x.
struct RowBasin {
    std::uint64_t period = 0;     // the rows of the cycle it ends on
    std::uint64_t transient = 0;  // its steps to the cycle: its height
    // The cycle's least row; on the ring the least of its rows' rotations,
    // as Basin::attractor.
    std::uint64_t attractor = 0;
    // Its basin's rows and largest height, when its field was computed.
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> height;
};

// The basin of a row of `width` cells (1 .. MaxRowBasinWidth) under rule,
// edges other than open: its cycle found by Brent's search, in a few rows,
// then walked once for its least row; and while the basin field of that
// width fits in the memory available (BasinFieldRefusal says nothing),
// the field, for the size and height of the row's basin. `progress` is
// told the steps of the search and the walk (their total 0: not known),
// then the field's progress; it may throw to stop. The field takes
// `threads` as ComputeBasinField does.
RowBasin BasinOfRow(int rule, std::uint64_t row, int width, Edges edges, const BasinFieldProgress& progress = {},
                    int threads = 0);
// The same with the memory available given, or unknown.
RowBasin BasinOfRow(int rule, std::uint64_t row, int width, Edges edges, std::optional<std::uint64_t> available,
                    const BasinFieldProgress& progress = {}, int threads = 0);

}  // namespace brindle
