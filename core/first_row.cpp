/*
 * Builds the starting cells of a ring from a FirstRow, and turns cells and typed text into '0'/'1'
 * patterns. SeedColumnFor anchors both the single cell and shorter patterns, so the two modes stay
 * aligned. No state is kept between calls: the same row and width give the same cells.
 */
#include "core/first_row.h"

#include <algorithm>

namespace brindle {

namespace {

// floor(percent / 100 * 2^64), exactly.
std::uint64_t LiveBelow(int percent) {
    // The shift needs 128 bits. 50 gives 2^63, but 100 would give 2^64, which the cast cuts to 0.
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(percent) << 64) / 100);
}

}  // namespace

int SeedColumnFor(int width) { return width == WindowWidth ? SeedColumn : width / 2; }

std::string PatternOfRow(const std::vector<std::uint8_t>& cells) {
    std::string pattern;
    pattern.reserve(cells.size());
    for (const std::uint8_t cell : cells) pattern += cell != 0 ? '1' : '0';
    return pattern;
}

std::optional<std::string> PatternWidthProblem(const FirstRow& row, int width) {
    // Clamping a negative width to 0 keeps the cast from wrapping to a huge size.
    if (row.mode != FirstRow::Mode::Pattern || row.pattern.size() <= static_cast<std::size_t>(std::max(width, 0)))
        return std::nullopt;
    return "the pattern is " + std::to_string(row.pattern.size()) + " cells wide, the ring " + std::to_string(width);
}

std::vector<std::uint8_t> FirstRowCells(const FirstRow& row, int width) {
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(width > 0 ? width : 0), 0);
    if (cells.empty()) return cells;
    switch (row.mode) {
        case FirstRow::Mode::SingleCell:
            cells[static_cast<std::size_t>(SeedColumnFor(width))] = 1;
            break;
        case FirstRow::Mode::Random: {
            SplitMix64 random(row.seed);
            const std::uint64_t below = LiveBelow(row.density);
            // The draws don't depend on the density, so raising it under one seed only adds live
            // cells.
            for (auto& cell : cells) cell = random.Next() < below ? 1 : 0;
            break;
        }
        case FirstRow::Mode::Pattern: {
            const auto length = static_cast<std::int64_t>(row.pattern.size());
            // Four characters on a ring of 12 start at 6 - 3 / 2 = 5, putting character 1 on
            // column 6.
            const std::int64_t first = length == width ? 0 : std::int64_t{SeedColumnFor(width)} - (length - 1) / 2;
            for (std::size_t k = 0; k < row.pattern.size(); ++k) {
                const std::int64_t x = first + static_cast<std::int64_t>(k);
                if (x >= 0 && x < width) cells[static_cast<std::size_t>(x)] = row.pattern[k] == '1' ? 1 : 0;
            }
            break;
        }
    }
    return cells;
}

std::optional<std::string> ParsePattern(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    // A non-blank character exists by now, so the last one is found too.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    for (char c : text)
        if (c != '0' && c != '1') return std::nullopt;
    return std::string(text);
}

}  // namespace brindle
