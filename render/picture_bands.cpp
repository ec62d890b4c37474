/*
 * Splits a picture's height into stretches of live generations and dead rows, so that a wrapped
 * picture can be written from top to bottom.
 */
#include "render/picture_bands.h"

namespace brindle {

std::vector<RowBand> PictureBands(std::int64_t generation, std::int64_t generations, int wrap) {
    if (wrap == 0) return {{generations, generation}};
    // From generation 7, 5 generations at wrap 10: firstRow 7, below 3, above 2, giving 2 rows
    // from generation 10, 5 dead rows, then 3 rows from generation 7.
    const std::int64_t firstRow = generation % wrap;
    const std::int64_t below = std::min(generations, wrap - firstRow);  // from the first row down
    const std::int64_t above = generations - below;                     // wrapped onto row 0 and on
    std::vector<RowBand> bands;
    const auto add = [&](std::int64_t rows, std::optional<std::int64_t> from) {
        if (rows > 0) bands.push_back({rows, from});
    };
    add(above, generation + below);
    add(firstRow - above, std::nullopt);
    add(below, generation);
    add(wrap - firstRow - below, std::nullopt);
    return bands;
}

}  // namespace brindle
