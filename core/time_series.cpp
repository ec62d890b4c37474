/*
 * Measures how unpredictable columns of 0 and 1 are, and how much a state tells of a later one,
 * from four whole-number counts a column. The counts are filled in two ways: SumOverColumns reads
 * a grid in memory band by band, and ColumnSeries::See takes packed rows one at a time and keeps
 * the latest ones to pair with. Both ways end in CellEntropyOf and MutualInformationOf, so
 * rounding enters only once a column's counts are complete. The averages divide the sum over
 * columns by their number.
 */
#include "core/time_series.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace brindle {

namespace {

// -p log2 p for the share p = n / total, 0 for none.
double Term(std::int64_t n, std::int64_t total) {
    // Without this, log2(0) is minus infinity and 0 times it is NaN, which would spoil the whole
    // sum. A share of 1 in 4 gives 0.25 * 2 = 0.5.
    if (n == 0) return 0;
    const double p = static_cast<double>(n) / static_cast<double>(total);
    return -p * std::log2(p);
}

// The columns read at once from a grid: their tallies stay in the cache
// while every generation passes.
constexpr std::int64_t BandColumns = 4096;
// How many cells pass between the calls to `working`.
constexpr std::int64_t CellsBetweenCalls = std::int64_t{1} << 20;

// The sum over the grid's columns of a column's measure: the cell entropy
// for distance 0, else the mutual information at the distance.
template <class Cell>
double SumOverColumns(const CellGrid<Cell>& grid, std::int64_t distance,
                      const std::function<void(std::int64_t cells)>& working) {
    const std::int64_t generations = grid.generations;
    std::vector<ColumnTally> tallies;
    double sum = 0;
    std::int64_t done = 0, told = 0;
    for (std::int64_t first = 0; first < grid.columns; first += BandColumns) {
        const std::int64_t band = std::min(BandColumns, grid.columns - first);
        // Starts the band's counts from zero. The last band may be narrower: 10000 columns are
        // read as 4096, 4096 and 1808.
        tallies.assign(static_cast<std::size_t>(band), {});
        for (std::int64_t t = 0; t < generations; ++t) {
            const Cell* row = grid.data + t * grid.generationStep + first * grid.columnStep;
            // The first `distance` generations have no earlier partner and add to `live` alone.
            // With 5 generations and distance 2, t = 2, 3 and 4 make the 5 - 2 = 3 pairs that
            // MutualInformationOf is given below.
            if (distance > 0 && t >= distance) {
                const Cell* before = row - distance * grid.generationStep;
                for (std::int64_t k = 0; k < band; ++k) {
                    // Reduced to 0 or 1, so that the states can be added and joined with &
                    // whatever the cell type.
                    const int now = row[k * grid.columnStep] != 0;
                    const int then = before[k * grid.columnStep] != 0;
                    ColumnTally& tally = tallies[static_cast<std::size_t>(k)];
                    tally.live += now;
                    tally.later += now;
                    tally.earlier += then;
                    tally.both += now & then;
                }
            } else {
                for (std::int64_t k = 0; k < band; ++k)
                    tallies[static_cast<std::size_t>(k)].live += row[k * grid.columnStep] != 0;
            }
            done += band;
            // `done` runs on across bands, so full bands of 4096 columns lead to a call every 256
            // generations. Cells after the last call are not reported.
            if (working && done - told >= CellsBetweenCalls) {
                told = done;
                working(done);
            }
        }
        for (const ColumnTally& tally : tallies)
            sum += distance > 0 ? MutualInformationOf(tally, generations - distance)
                                : CellEntropyOf(tally.live, generations);
    }
    return sum;
}

}  // namespace

double CellEntropyOf(std::int64_t live, std::int64_t generations) {
    // Live and dead shares each add a term: 3 live of 4 gives about 0.311 + 0.5 = 0.811 bits, and
    // a column that never changes gives 0.
    return Term(live, generations) + Term(generations - live, generations);
}

double MutualInformationOf(const ColumnTally& tally, std::int64_t pairs) {
    // Each pair (a, b) adds p(a, b) log2 (p(a, b) / (p(a) p(b))).
    const std::int64_t earlier[2] = {pairs - tally.earlier, tally.earlier};
    const std::int64_t later[2] = {pairs - tally.later, tally.later};
    // The four joint counts follow from three tallies. With 4 pairs and earlier, later and both
    // all 2, they are 2, 0, 0, 2: each filled case has ratio (2/2) * (4/2) = 2 and adds 0.5, in
    // all 1 bit.
    const std::int64_t joint[2][2] = {{pairs - tally.earlier - tally.later + tally.both, tally.later - tally.both},
                                      {tally.earlier - tally.both, tally.both}};
    const double total = static_cast<double>(pairs);
    double information = 0;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const std::int64_t n = joint[a][b];
            // An empty case adds nothing, and skipping it also avoids dividing by a zero marginal,
            // since a marginal of 0 makes its joint counts 0.
            if (n == 0) continue;
            // Two quotients in floating point, so that no product of counts is formed in 64-bit
            // integers.
            const double ratio = (static_cast<double>(n) / static_cast<double>(earlier[a])) *
                                 (total / static_cast<double>(later[b]));
            information += static_cast<double>(n) / total * std::log2(ratio);
        }
    // Rounding can leave a sum just under 0 when the two states are independent.
    return std::max(information, 0.0);
}

template <class Cell>
std::optional<GridCell> FirstCellNeither0Nor1(const CellGrid<Cell>& grid,
                                              const std::function<void(std::int64_t cells)>& working) {
    std::int64_t told = 0;
    for (std::int64_t t = 0; t < grid.generations; ++t) {
        const Cell* row = grid.data + t * grid.generationStep;
        for (std::int64_t x = 0; x < grid.columns; ++x) {
            const Cell cell = row[x * grid.columnStep];
            // Tests both values rather than a range, so negative cells of signed types are caught
            // too.
            if (cell != 0 && cell != 1) return GridCell{t, x};
        }
        const std::int64_t done = (t + 1) * grid.columns;
        // Checked only at the end of a generation, so a row wider than the interval leads to one
        // call.
        if (working && done - told >= CellsBetweenCalls) {
            told = done;
            working(done);
        }
    }
    return std::nullopt;
}

template <class Cell>
double AverageCellEntropy(const CellGrid<Cell>& grid, const std::function<void(std::int64_t cells)>& working) {
    // Distance 0 selects the cell entropy in SumOverColumns.
    return SumOverColumns(grid, 0, working) / static_cast<double>(grid.columns);
}

template <class Cell>
double AverageMutualInformation(const CellGrid<Cell>& grid, std::int64_t distance,
                                const std::function<void(std::int64_t cells)>& working) {
    // The distance must be at least 1, or SumOverColumns would return the entropy instead.
    return SumOverColumns(grid, distance, working) / static_cast<double>(grid.columns);
}

// The templates are defined here and not in the header, so other files can link only to the cell
// types instantiated below; a new type needs its own line.
#define BRINDLE_CELL_GRID(Cell)                                                                             \
    template std::optional<GridCell> FirstCellNeither0Nor1(const CellGrid<Cell>&,                           \
                                                           const std::function<void(std::int64_t)>&);       \
    template double AverageCellEntropy(const CellGrid<Cell>&, const std::function<void(std::int64_t)>&);    \
    template double AverageMutualInformation(const CellGrid<Cell>&, std::int64_t,                           \
                                             const std::function<void(std::int64_t)>&);
BRINDLE_CELL_GRID(std::int8_t)
BRINDLE_CELL_GRID(std::uint8_t)
BRINDLE_CELL_GRID(std::int16_t)
BRINDLE_CELL_GRID(std::uint16_t)
BRINDLE_CELL_GRID(std::int32_t)
BRINDLE_CELL_GRID(std::uint32_t)
BRINDLE_CELL_GRID(std::int64_t)
BRINDLE_CELL_GRID(std::uint64_t)
#undef BRINDLE_CELL_GRID

ColumnSeries::ColumnSeries(int width, int distance)
    : width_(width),
      distance_(distance),
      words_(static_cast<std::size_t>(width + 63) / 64),
      tallies_(words_ * 64),
      recent_(words_ * static_cast<std::size_t>(distance)) {}

// Must round and size as the constructor does. Width 100 and distance 2 take 2 words a row: 128
// tallies of 32 bytes and 4 words of 8, 4128 bytes.
std::uint64_t ColumnSeries::Bytes(int width, int distance) {
    const auto words = static_cast<std::uint64_t>(width + 63) / 64;
    return words * 64 * sizeof(ColumnTally) + words * static_cast<std::uint64_t>(distance) * sizeof(std::uint64_t);
}

void ColumnSeries::See(const std::vector<std::uint64_t>& words) {
    // Generation numbers start at 0, so the first row with a partner is number `distance_`.
    const bool pairing = generations_ >= distance_;
    // The slot about to be reused holds the row exactly `distance_` generations back: at distance
    // 2, generation 5 finds generation 3 in slot 1.
    std::uint64_t* slot = recent_.data() + static_cast<std::size_t>(generations_ % distance_) * words_;
    for (std::size_t w = 0; w < words_; ++w) {
        const std::uint64_t now = words[w];
        ColumnTally* tally = tallies_.data() + w * 64;
        // Each turn clears the lowest set bit, so the work follows the live cells and not the
        // width: bits 1010 visit cells 1 and 3.
        for (std::uint64_t bits = now; bits != 0; bits &= bits - 1) {
            ColumnTally& column = tally[std::countr_zero(bits)];
            ++column.live;
            column.later += pairing;
        }
        if (pairing) {
            const std::uint64_t before = slot[w];
            for (std::uint64_t bits = before; bits != 0; bits &= bits - 1) ++tally[std::countr_zero(bits)].earlier;
            for (std::uint64_t bits = before & now; bits != 0; bits &= bits - 1) ++tally[std::countr_zero(bits)].both;
        }
        // Overwritten only after `before` is read, or the row would be paired with itself.
        slot[w] = now;
    }
    ++generations_;
}

double ColumnSeries::AverageCellEntropy() const {
    double sum = 0;
    // Stops at width_, leaving out the tallies that pad the last word.
    for (int x = 0; x < width_; ++x) sum += CellEntropyOf(tallies_[static_cast<std::size_t>(x)].live, generations_);
    return sum / width_;
}

double ColumnSeries::AverageMutualInformation() const {
    double sum = 0;
    for (int x = 0; x < width_; ++x)
        sum += MutualInformationOf(tallies_[static_cast<std::size_t>(x)], generations_ - distance_);
    return sum / width_;
}

}  // namespace brindle
