/*
 * Writes a clipped rectangle of an automaton's grid as lines of 0 and 1. The region is turned into
 * column and row ranges first, then a callback run by WriteWholeFile builds each line in one
 * reused buffer and writes it out.
 */
#include "export/text_export.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "export/whole_file.h"

namespace brindle {

namespace {

// An inclusive range of grid indices; empty when first > last.
struct IndexRange {
    std::uint32_t first;
    std::uint32_t last;
};

// Only last is lowered; a first beyond the grid stays, leaving the range empty: 12 to 20 with
// capacity 10 becomes 12 to 9.
IndexRange ClipToGrid(std::uint32_t first, std::uint32_t last, int capacity) {
    return {first, std::min(last, static_cast<std::uint32_t>(capacity - 1))};
}

}  // namespace

void ExportRegionText(const Automaton& automaton, const RegionSpec& region) {
    const auto x = static_cast<std::uint32_t>(region.x);
    // Both ends count: x 2 and width 3 give columns 2 to 5, four characters.
    const IndexRange columns = ClipToGrid(x, x + static_cast<std::uint32_t>(region.width), automaton.GridColumns());
    const IndexRange rows = ClipToGrid(static_cast<std::uint32_t>(region.y), static_cast<std::uint32_t>(region.height),
                                       automaton.GridRows());
    // Sized for a full grid row plus CR and LF.
    std::vector<char> line(static_cast<std::size_t>(automaton.GridColumns()) + 2);

    WriteWholeFile(region.fileName, FileKind::Batch, [&](std::FILE* file) {
        for (std::uint32_t r = rows.first; r <= rows.last; ++r) {
            std::size_t length = 0;
            for (std::uint32_t c = columns.first; c <= columns.last; ++c) {
                const bool dead = automaton.Cell(static_cast<int>(c), static_cast<int>(r)) == DeadColor;
                line[length++] = dead ? '0' : '1';
            }
            line[length++] = '\r';
            line[length++] = '\n';
            if (std::fwrite(line.data(), 1, length, file) != length) return errno != 0 ? errno : EIO;
        }
        return 0;
    });
}

}  // namespace brindle
