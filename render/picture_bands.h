#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace brindle {

// A stretch of a picture's rows: `rows` rows showing the generations from
// `generation` on, one a row, or as many dead rows.
struct RowBand {
    std::int64_t rows = 0;
    std::optional<std::int64_t> generation;  // none: dead rows

    bool operator==(const RowBand&) const = default;
};

// The rows of a picture of `generations` generations from `generation`,
// top to bottom. Without wrap (0) they are one band, the first generation
// on top. With wrap H (at least generations) the picture is H rows high
// and generation g is on row g mod H: the generations that wrap past the
// bottom come first, from row 0, then dead rows, then those from the
// first, then dead rows to the bottom; bands of no rows are left out.
std::vector<RowBand> PictureBands(std::int64_t generation, std::int64_t generations, int wrap);

}  // namespace brindle
