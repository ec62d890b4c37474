// The time-series measures of a run's columns against their closed forms
// and a plain count of their definitions.
#include "core/time_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/bit_ring.h"
#include "core/cell_bytes.h"
#include "core/first_row.h"
#include "tests/support/time_series_model.h"

namespace brindle {
namespace {

// Generations x columns, one byte a cell, generation after generation.
struct RunCells {
    std::int64_t generations = 0;
    std::int64_t columns = 0;
    std::vector<std::uint8_t> cells;
    CellGrid<std::uint8_t> Grid() const { return {cells.data(), generations, columns, columns, 1}; }
};

// A run of one column per string, each character ('0' or '1') a
// generation; the strings the same length.
RunCells Columns(const std::vector<std::string>& columns) {
    RunCells run{static_cast<std::int64_t>(columns[0].size()), static_cast<std::int64_t>(columns.size()), {}};
    for (std::int64_t t = 0; t < run.generations; ++t)
        for (const std::string& column : columns) run.cells.push_back(column[static_cast<std::size_t>(t)] == '1');
    return run;
}

std::string Repeated(const std::string& part, int times) {
    std::string text;
    for (int k = 0; k < times; ++k) text += part;
    return text;
}

// The packed rows of a run of rule from a random row.
std::vector<std::vector<std::uint64_t>> SteppedRows(int rule, int width, int generations, std::uint64_t seed) {
    BitRing ring(width);
    ring.SetCells(FirstRowCells({FirstRow::Mode::Random, 50, seed, ""}, width));
    std::vector<std::vector<std::uint64_t>> rows;
    for (int t = 0; t < generations; ++t) {
        if (t > 0) ring.Step(rule);
        rows.push_back(ring.Words());
    }
    return rows;
}

RunCells Unpacked(const std::vector<std::vector<std::uint64_t>>& rows, int width) {
    RunCells run{static_cast<std::int64_t>(rows.size()), width, std::vector<std::uint8_t>(rows.size() * width)};
    for (std::size_t t = 0; t < rows.size(); ++t) UnpackCells(rows[t].data(), width, run.cells.data() + t * width);
    return run;
}

// The run's rows, one vector of cells a generation.
std::vector<std::vector<std::uint8_t>> Rows(const RunCells& run) {
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::int64_t t = 0; t < run.generations; ++t) {
        const auto row = run.cells.begin() + t * run.columns;
        rows.emplace_back(row, row + run.columns);
    }
    return rows;
}

// The entropy in bits of a state live with probability p.
double Binary(double p) { return -p * std::log2(p) - (1 - p) * std::log2(1 - p); }

TEST(TimeSeriesTest, ClosedForms) {
    const std::string alternating8 = Repeated("01", 4);
    const std::string alternating9 = alternating8 + "0";
    const struct {
        std::vector<std::string> columns;
        std::int64_t distance;
        double entropy, information;
    } cases[] = {
        {{"0000000000"}, 1, 0, 0},
        {{"1111111111"}, 3, 0, 0},
        {{"0000000000", "1111111111"}, 9, 0, 0},
        // Alternating: half live over an even run; over an odd one, its
        // pairs at distance 1 are half 01 and half 10, each telling the next.
        {{alternating8}, 2, 1, 1},
        {{alternating9}, 1, Binary(4.0 / 9), 1},
        {{alternating8, "00000000"}, 2, 0.5, 0.5},
        // A single live generation: each pair's later state is dead but one.
        {{"0001"}, 3, Binary(0.25), 0},
        {{"10"}, 1, 1, 0},
    };
    for (const auto& c : cases) {
        const RunCells run = Columns(c.columns);
        SCOPED_TRACE(c.columns[0] + " distance " + std::to_string(c.distance));
        EXPECT_DOUBLE_EQ(AverageCellEntropy(run.Grid()), c.entropy);
        EXPECT_DOUBLE_EQ(AverageMutualInformation(run.Grid(), c.distance), c.information);
    }
}

// A fair coin for each cell: over G generations a column's entropy falls
// short of 1 by about 1 / (2 G ln 2), and its mutual information is about
// as far above 0 (2 G ln 2 times it is chi-squared with one degree).
TEST(TimeSeriesTest, FairRandomColumnsHaveFullEntropyAndNoInformation) {
    constexpr std::int64_t Generations = 1 << 16, Width = 64;
    std::mt19937_64 random(12345);
    RunCells run{Generations, Width, {}};
    for (std::int64_t t = 0; t < Generations; ++t) {
        const std::uint64_t bits = random();
        for (int x = 0; x < Width; ++x) run.cells.push_back((bits >> x) & 1);
    }
    const double tolerance = 50.0 / (2 * Generations * std::log(2.0));
    EXPECT_NEAR(AverageCellEntropy(run.Grid()), 1, tolerance);
    for (const std::int64_t distance : {1, 2, 64, 1000}) {
        const double information = AverageMutualInformation(run.Grid(), distance);
        EXPECT_GE(information, 0) << distance;
        EXPECT_LT(information, tolerance) << distance;
    }
}

// Rule 204 keeps every cell: each column is constant, whatever the row.
TEST(TimeSeriesTest, TheIdentityRuleHasConstantColumns) {
    const int width = 300;
    const auto rows = SteppedRows(204, width, 40, 7);
    const RunCells run = Unpacked(rows, width);
    ColumnSeries series(width, 1);
    for (const auto& row : rows) series.See(row);
    EXPECT_EQ(AverageCellEntropy(run.Grid()), 0);
    EXPECT_EQ(AverageMutualInformation(run.Grid(), 1), 0);
    EXPECT_EQ(series.AverageCellEntropy(), 0);
    EXPECT_EQ(series.AverageMutualInformation(), 0);
}

// The grid in place (any layout, any cell type) and the rows seen one by
// one agree with the plain count, on runs whose widths end inside a word
// and span several bands of columns.
TEST(TimeSeriesTest, GridAndSeriesAreThePlainCount) {
    const struct {
        int rule, width, generations;
    } cases[] = {{30, 100, 50}, {110, 64, 33}, {90, 5000, 12}, {54, 1, 20}};
    for (const auto& c : cases)
        for (const std::int64_t distance : {1, 2, 5, 11}) {
            SCOPED_TRACE("rule " + std::to_string(c.rule) + " width " + std::to_string(c.width) + " distance " +
                         std::to_string(distance));
            const auto rows = SteppedRows(c.rule, c.width, c.generations, 3);
            const RunCells run = Unpacked(rows, c.width);
            const auto [entropy, information] =
                test::MeasureModelTimeSeries(Rows(run), static_cast<std::size_t>(distance));
            EXPECT_NEAR(AverageCellEntropy(run.Grid()), entropy, 1e-12);
            EXPECT_NEAR(AverageMutualInformation(run.Grid(), distance), information, 1e-12);

            ColumnSeries series(c.width, static_cast<int>(distance));
            for (const auto& row : rows) series.See(row);
            EXPECT_EQ(series.Generations(), c.generations);
            EXPECT_NEAR(series.AverageCellEntropy(), entropy, 1e-12);
            EXPECT_NEAR(series.AverageMutualInformation(), information, 1e-12);

            // Column-major int64 cells, read with the columns last to first
            // and the generations last to first: the columns' order leaves
            // the average, and the reversed series pairs the same states.
            std::vector<std::int64_t> transposed(run.cells.size());
            for (std::int64_t t = 0; t < run.generations; ++t)
                for (std::int64_t x = 0; x < run.columns; ++x)
                    transposed[static_cast<std::size_t>(x * run.generations + t)] =
                        run.cells[static_cast<std::size_t>(t * run.columns + x)];
            const CellGrid<std::int64_t> reversed{transposed.data() + transposed.size() - 1, run.generations,
                                                  run.columns, -1, -static_cast<std::ptrdiff_t>(run.generations)};
            EXPECT_NEAR(AverageCellEntropy(reversed), entropy, 1e-12);
            EXPECT_NEAR(AverageMutualInformation(reversed, distance), information, 1e-12);
        }
}

TEST(TimeSeriesTest, TheFirstCellNeither0Nor1) {
    const struct {
        std::vector<std::int16_t> cells;
        std::int64_t columns;
        std::optional<std::pair<std::int64_t, std::int64_t>> found;
    } cases[] = {
        {{0, 1, 1, 0}, 2, std::nullopt},
        {{0, 1, 2, 0}, 2, std::pair{1, 0}},
        {{0, -1, 7, 0}, 2, std::pair{0, 1}},
        {{1, 0, 1, 0, 1, 256}, 3, std::pair{1, 2}},
    };
    for (const auto& c : cases) {
        const CellGrid<std::int16_t> grid{c.cells.data(), static_cast<std::int64_t>(c.cells.size()) / c.columns,
                                          c.columns, static_cast<std::ptrdiff_t>(c.columns), 1};
        const auto found = FirstCellNeither0Nor1(grid);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(found->generation, c.found->first);
            EXPECT_EQ(found->column, c.found->second);
        }
    }
}

// The work is told of the cells behind, and a throw from it stops the work.
TEST(TimeSeriesTest, WorkingIsToldAndMayStop) {
    const RunCells run{3000, 1000, std::vector<std::uint8_t>(3000 * 1000)};
    std::int64_t last = 0;
    AverageCellEntropy(run.Grid(), [&](std::int64_t cells) {
        EXPECT_GT(cells, last);
        last = cells;
    });
    EXPECT_GT(last, 0);
    EXPECT_LE(last, run.generations * run.columns);
    struct Stop {};
    EXPECT_THROW(AverageMutualInformation(run.Grid(), 1, [](std::int64_t) { throw Stop{}; }), Stop);
}

}  // namespace
}  // namespace brindle
