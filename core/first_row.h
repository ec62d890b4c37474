#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// SplitMix64: a 64-bit state advanced by a constant, each output a mix of
// the new state.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// What a reset writes into the first row.
struct FirstRow {
    enum class Mode { SingleCell, Random, Pattern };
    static constexpr int MinDensity = 1;
    static constexpr int MaxDensity = 99;

    Mode mode = Mode::SingleCell;
    int density = 50;  // percent of live cells in a random row
    std::uint64_t seed = 0;
    std::string pattern;  // of '0' and '1'

    bool operator==(const FirstRow&) const = default;
};

// The window's ring at start-up, and the column its single cell sits on.
inline constexpr int WindowWidth = 372;
inline constexpr int SeedColumn = 190;

// The column a single cell sits on, and a pattern's middle character: 190
// in the window's ring of 372, the middle column (width / 2) in any other.
int SeedColumnFor(int width);

// The first row of a ring `width` cells wide, 1 for live:
// - SingleCell: one live cell on SeedColumnFor(width);
// - Random: column x (0 .. width-1, in order) is live when the (x+1)-th
//   output of SplitMix64 from `seed` is below floor(density/100 * 2^64);
// - Pattern: one exactly as wide as the ring is that row, cell for cell,
//   its first character on column 0; a shorter one has its middle character
//   (the left of the two middle ones for an even length) on
//   SeedColumnFor(width). Callers refuse a pattern wider than the ring
//   (PatternWidthProblem); here its characters beyond either edge are left
//   out.
std::vector<std::uint8_t> FirstRowCells(const FirstRow& row, int width);

// Why `row` cannot be laid on a ring `width` cells wide, naming both widths
// ("the pattern is 13 cells wide, the ring 12"); none when it fits.
std::optional<std::string> PatternWidthProblem(const FirstRow& row, int width);

// The pattern of a whole row: its cells as 0 and 1, column 0 first, which
// FirstRowCells lays back cell for cell on a ring of its width.
std::string PatternOfRow(const std::vector<std::uint8_t>& cells);

// The pattern typed by a user, if it holds only '0' and '1' and at least
// one of them; spaces around it are dropped.
std::optional<std::string> ParsePattern(std::string_view text);

}  // namespace brindle
