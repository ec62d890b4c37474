#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brindle {

// The time-series measures of a run, each column of cells read as the
// sequence of its states over the run's G generations:
// - cell entropy: the Shannon entropy in bits (0 to 1) of a column's
//   states, H(p) = -p log2 p - (1-p) log2 (1-p) for the share p of its
//   live states (0 for p 0 or 1);
// - mutual information at distance d (1 <= d < G): H(a) + H(b) - H(a, b)
//   in bits for a column's state a at generation t and b at t + d, over
//   the G - d pairs t = 0 .. G-1-d;
// each averaged over the columns.

// What the measures read of one column: its live generations, and among
// the pairs (t, t + d) those whose earlier, later and both states are live.
struct ColumnTally {
    std::int64_t live = 0;
    std::int64_t earlier = 0;
    std::int64_t later = 0;
    std::int64_t both = 0;
};

// A column's cell entropy from its live generations among `generations`.
double CellEntropyOf(std::int64_t live, std::int64_t generations);
// A column's mutual information from its tally over `pairs` pairs; never
// below 0.
double MutualInformationOf(const ColumnTally& tally, std::int64_t pairs);

// A run's cells as they lie in someone's memory, one value a cell, 0 dead
// and 1 live: cell (t, x) of generation t and column x is
// data[t * generationStep + x * columnStep] (steps counted in cells, of
// any sign).
template <class Cell>
struct CellGrid {
    const Cell* data = nullptr;
    std::int64_t generations = 0;
    std::int64_t columns = 0;
    std::ptrdiff_t generationStep = 0;
    std::ptrdiff_t columnStep = 1;
};

// The first cell, generation by generation, that is neither 0 nor 1: its
// generation and column.
struct GridCell {
    std::int64_t generation = 0;
    std::int64_t column = 0;
};
// `working` as the measures' below.
template <class Cell>
std::optional<GridCell> FirstCellNeither0Nor1(const CellGrid<Cell>& grid,
                                              const std::function<void(std::int64_t cells)>& working = {});

// The measures of a grid of at least one generation and one column, its
// cells 0 and 1, read in place a band of columns at a time: the memory
// they take is a band's, whatever the grid's size. `working` is told now
// and then how many cells are behind; it may throw to stop.
template <class Cell>
double AverageCellEntropy(const CellGrid<Cell>& grid, const std::function<void(std::int64_t cells)>& working = {});
// Distance from 1 to the grid's generations - 1.
template <class Cell>
double AverageMutualInformation(const CellGrid<Cell>& grid, std::int64_t distance,
                                const std::function<void(std::int64_t cells)>& working = {});

// The measures of a run a row at a time, as it is stepped, its rows not
// kept: each column's tally, and the last `distance` rows (packed) to pair
// with those to come. Memory: Bytes(width, distance).
class ColumnSeries {
public:
    // Width >= 1, distance >= 1.
    explicit ColumnSeries(int width, int distance = 1);

    static std::uint64_t Bytes(int width, int distance);

    // The next generation's row, packed 64 cells a word (cell x in bit
    // x % 64 of word x / 64, the bits past the last cell 0).
    void See(const std::vector<std::uint64_t>& words);

    std::int64_t Generations() const { return generations_; }
    int Distance() const { return distance_; }
    // Once a row is seen.
    double AverageCellEntropy() const;
    // Once more rows than the distance are seen.
    double AverageMutualInformation() const;

private:
    int width_;
    int distance_;
    std::size_t words_;
    std::int64_t generations_ = 0;
    std::vector<ColumnTally> tallies_;
    // Generation t's row at slot t % distance, words_ words a slot.
    std::vector<std::uint64_t> recent_;
};

}  // namespace brindle
