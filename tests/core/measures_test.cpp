// A run's measures and cycles against the plain model of their definitions.
#include "core/measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/bit_ring.h"
#include "core/first_row.h"
#include "tests/support/measures_model.h"

namespace brindle {
namespace {

// "..X.": a row of cells, X live.
std::vector<std::uint8_t> Cells(const std::string& text) {
    std::vector<std::uint8_t> cells;
    for (const char c : text) cells.push_back(c == 'X');
    return cells;
}

BitRing Ring(const std::vector<std::uint8_t>& cells, Edges edges) {
    BitRing ring(static_cast<int>(cells.size()), edges);
    ring.SetCells(cells);
    return ring;
}

std::string Name(int rule, int width, Edges edges) {
    return "rule " + std::to_string(rule) + ", width " + std::to_string(width) + ", " + std::string(EdgesName(edges));
}

const EntropyTerms& OtherWidthTerms() {
    static const EntropyTerms terms(2);
    return terms;
}

TEST(MeasuresTest, RowsWithKnownEntropy) {
    const struct {
        const char* row;
        Edges edges;
        int live;
        double entropy;
    } cases[] = {
        {"........", Edges::Ring, 0, 0.0},       {"XXXXXXXX", Edges::Live, 8, 0.0},
        {"...X.XXX", Edges::Ring, 4, 3.0},  // every neighbourhood once
        {"X...", Edges::Ring, 1, 2.0},      // 000, 001, 010, 100
        {"...", Edges::Live, 0, std::log2(3.0)}, {"...", Edges::Dead, 0, 0.0},
        {"X...", Edges::Mirror, 1, 1.5},  // 110, 100, 000 twice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + ", " + std::string(EdgesName(c.edges)));
        const RowMeasures measures = MeasureRow(Ring(Cells(c.row), c.edges));
        EXPECT_EQ(measures.live, c.live);
        EXPECT_DOUBLE_EQ(measures.density, static_cast<double>(c.live) / std::string(c.row).size());
        EXPECT_NEAR(measures.entropy, c.entropy, 1e-12);
    }
}

// The entropy from a width's table of terms is the computed one to the
// last bit, for rows of every mix of neighbourhoods; a table of another
// width is not used.
TEST(MeasuresTest, EntropyFromTermsIsTheComputedEntropy) {
    std::mt19937_64 random(11);
    for (const int width : {1, 3, 63, 64, 65, 372, 1800, 65535}) {
        const EntropyTerms terms(width);
        for (const int density : {0, 3, 50, 97, 100}) {
            std::vector<std::uint8_t> cells(static_cast<std::size_t>(width));
            for (auto& cell : cells) cell = static_cast<int>(random() % 100) < density;
            for (const Edges edges : {Edges::Ring, Edges::Mirror, Edges::Live}) {
                const BitRing ring = Ring(cells, edges);
                const double computed = MeasureRow(ring).entropy;
                EXPECT_EQ(MeasureRow(ring, &terms).entropy, computed) << width << " " << density;
                EXPECT_EQ(MeasureRow(ring, &OtherWidthTerms()).entropy, computed) << width;
            }
        }
    }
}

std::vector<std::uint8_t> FirstRowOf(int kind, int width) {
    switch (kind) {
        case 0:
            return FirstRowCells({}, width);
        case 1:
            return FirstRowCells({FirstRow::Mode::Random, 50, static_cast<std::uint64_t>(width), ""}, width);
        case 2:
            return FirstRowCells({FirstRow::Mode::Random, 10, 7, ""}, width);
        default:
            return FirstRowCells({FirstRow::Mode::Pattern, 50, 0, "1101100111"}, width);
    }
}

constexpr int Widths[] = {1, 2, 3, 63, 64, 65, 200};

// Every row of each run, from single cells, random rows and a pattern;
// open edges also with LookAhead as a run of known length sets it, which
// must keep the cells beyond the last row's ends.
TEST(MeasuresTest, EveryRowMeasuresAsThePlainModel) {
    constexpr int Generations = 24;
    for (const int rule : {0, 1, 30, 45, 90, 110, 150, 255})
        for (const int width : Widths)
            for (const Edges edges : AllEdges)
                for (int start = 0; start < 4; ++start) {
                    SCOPED_TRACE(Name(rule, width, edges) + ", start " + std::to_string(start));
                    const std::vector<std::uint8_t> first = FirstRowOf(start, width);
                    BitRing ring = Ring(first, edges);
                    BitRing ahead(width, edges);
                    ahead.LookAhead(Generations);
                    ahead.SetCells(first);
                    test::MeasuresRun model(first, edges);
                    for (int generation = 0; generation < Generations; ++generation) {
                        if (generation > 0) {
                            ring.Step(rule);
                            ahead.Step(rule);
                            model.Step(rule);
                        }
                        const test::ModelMeasures expected = MeasureModelRow(model);
                        for (const BitRing* measured : {&ring, &ahead}) {
                            const RowMeasures got = MeasureRow(*measured);
                            ASSERT_EQ(got.live, expected.live) << "generation " << generation;
                            ASSERT_EQ(got.density, expected.density) << "generation " << generation;
                            ASSERT_NEAR(got.entropy, expected.entropy, 1e-12) << "generation " << generation;
                        }
                    }
                }
}

// Given packed words, the cells beyond the ends are the caller's.
TEST(MeasuresTest, TheWordsTakeTheNeighboursGiven) {
    for (const int width : Widths) {
        const std::vector<std::uint8_t> row = FirstRowOf(1, width);
        const std::vector<std::uint64_t> words = Ring(row, Edges::Dead).Words();
        for (const Edges edges : {Edges::Dead, Edges::Live, Edges::Ring, Edges::Mirror}) {
            SCOPED_TRACE(Name(0, width, edges));
            const test::MeasuresRun model(row, edges);
            const RowMeasures got = MeasureRow(words, width, model.At(-1), model.At(width));
            EXPECT_NEAR(got.entropy, MeasureModelRow(model).entropy, 1e-12);
        }
    }
}

// A run against the same run with one cell of its first row flipped.
TEST(MeasuresTest, DifferencesFromAFlippedCellAsThePlainModel) {
    for (const int rule : {30, 90, 110, 150})
        for (const int width : {1, 65, 200})
            for (const Edges edges : AllEdges)
                for (const int flip : {0, width / 2, width - 1}) {
                    SCOPED_TRACE(Name(rule, width, edges) + ", flip " + std::to_string(flip));
                    const std::vector<std::uint8_t> first = FirstRowOf(1, width);
                    std::vector<std::uint8_t> flipped = first;
                    flipped[flip] ^= 1;
                    BitRing a = Ring(first, edges);
                    BitRing b = Ring(flipped, edges);
                    test::MeasuresRun modelA(first, edges);
                    test::MeasuresRun modelB(flipped, edges);
                    for (int generation = 0; generation < 40; ++generation) {
                        if (generation > 0) {
                            a.Step(rule);
                            b.Step(rule);
                            modelA.Step(rule);
                            modelB.Step(rule);
                        }
                        ASSERT_EQ(CountDifferences(a.Words(), b.Words()),
                                  test::ModelDifferences(modelA.Row(), modelB.Row()))
                            << "generation " << generation;
                    }
                }
}

// Brute force keeps every row. Found with room to spare, the cycle is the
// model's; among exactly T+P+1 generations it is still found, among T+P
// it is not, however far past them Brent's hare had to run.
TEST(MeasuresTest, CyclesAsBruteForceForEveryRule) {
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror})
        for (const int width : {1, 2, 3, 5, 8, 13})
            for (const int start : {0, 1})
                for (int rule = 0; rule < 256; ++rule) {
                    SCOPED_TRACE(Name(rule, width, edges) + ", start " + std::to_string(start));
                    const std::vector<std::uint8_t> first = FirstRowOf(start, width);
                    const auto expected = test::ModelCycle(test::MeasuresRun(first, edges), rule, 1 << 14);
                    ASSERT_TRUE(expected);  // at most 2^13 rows differ
                    const auto [transient, period] = *expected;
                    const BitRing ring = Ring(first, edges);
                    EXPECT_EQ(FindCycle(ring, rule, 1 << 14), (Cycle{transient, period}));
                    EXPECT_EQ(FindCycle(ring, rule, transient + period + 1), (Cycle{transient, period}));
                    EXPECT_EQ(FindCycle(ring, rule, transient + period), std::nullopt);
                }
}

// Wider rows, whose words carry into each other: where brute force finds
// no cycle among the generations, neither does the search.
TEST(MeasuresTest, CyclesOnWiderRowsAsBruteForceWithinABound) {
    constexpr int Generations = 600;
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror})
        for (const int width : {63, 64, 65})
            for (int rule = 0; rule < 256; ++rule) {
                SCOPED_TRACE(Name(rule, width, edges));
                const std::vector<std::uint8_t> first = FirstRowOf(3, width);
                const auto expected = test::ModelCycle(test::MeasuresRun(first, edges), rule, Generations);
                const auto found = FindCycle(Ring(first, edges), rule, Generations);
                ASSERT_EQ(found.has_value(), expected.has_value());
                if (found) {
                    EXPECT_EQ(*found, (Cycle{expected->first, expected->second}));
                }
            }
}

// The search tells its steps as it goes, the cycle it finds unchanged,
// and stops when the callback throws.
TEST(MeasuresTest, ACycleSearchTellsItsStepsAndStopsWhenTold) {
    const BitRing ring = Ring(FirstRowOf(3, 65), Edges::Ring);
    std::vector<std::int64_t> told;
    const auto found = FindCycle(ring, 110, 1 << 20, [&](std::int64_t steps) { told.push_back(steps); });
    EXPECT_EQ(found, FindCycle(ring, 110, 1 << 20));
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    struct Stop {};
    std::int64_t stoppedAt = 0;
    EXPECT_THROW(FindCycle(Ring(FirstRowOf(3, 1000), Edges::Ring), 30, std::int64_t{1} << 40,
                           [&](std::int64_t steps) {
                               stoppedAt = steps;
                               throw Stop{};
                           }),
                 Stop);
    EXPECT_GT(stoppedAt, 0);
}

TEST(MeasuresTest, OneGenerationHoldsNoCycleAndOpenEdgesNone) {
    EXPECT_EQ(FindCycle(Ring(Cells("...."), Edges::Ring), 0, 1), std::nullopt);
    EXPECT_EQ(FindCycle(Ring(Cells("...."), Edges::Ring), 0, 2), (Cycle{0, 1}));
    EXPECT_EQ(FindCycle(Ring(Cells("...."), Edges::Open), 0, 100), std::nullopt);
}

// The watch is shown a run's rows from generation `from` on, one at a
// time, as the window's run shows them.
TEST(MeasuresTest, AWatchFindsWhatTheSearchFinds) {
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror})
        for (const int width : {1, 5, 13, 65})
            for (const int rule : {0, 1, 30, 45, 57, 90, 110, 150, 204})
                for (const std::int64_t from : {0, 3}) {
                    SCOPED_TRACE(Name(rule, width, edges) + ", from " + std::to_string(from));
                    BitRing ring = Ring(FirstRowOf(1, width), edges);
                    for (std::int64_t g = 0; g < from; ++g) ring.Step(rule);
                    const auto expected = FindCycle(ring, rule, 1 << 16);
                    if (!expected) continue;
                    CycleWatch watch;
                    watch.Begin(ring.Words(), width, edges, rule, from);
                    ASSERT_TRUE(watch.Watching());
                    std::optional<Cycle> found;
                    for (std::int64_t g = 0; g < (1 << 18) && !found; ++g) {
                        ring.Step(rule);
                        found = watch.See(ring.Words());
                    }
                    ASSERT_EQ(found, (Cycle{from + expected->transient, expected->period}));
                    ring.Step(rule);
                    EXPECT_EQ(watch.See(ring.Words()), found) << "the cycle stays found";
                }
}

TEST(MeasuresTest, AWatchEndsAndBeginsAgain) {
    BitRing ring = Ring(Cells("..X.."), Edges::Ring);
    CycleWatch watch;
    EXPECT_FALSE(watch.Watching());
    watch.Begin(ring.Words(), 5, Edges::Ring, 0, 10);
    ring.Step(0);
    EXPECT_EQ(watch.See(ring.Words()), std::nullopt);
    watch.End();
    EXPECT_FALSE(watch.Watching());
    ring.Step(0);
    EXPECT_EQ(watch.See(ring.Words()), std::nullopt);

    // Begun again from the dead row, at generation 12: it repeats at once.
    watch.Begin(ring.Words(), 5, Edges::Ring, 0, 12);
    ring.Step(0);
    EXPECT_EQ(watch.See(ring.Words()), (Cycle{12, 1}));

    watch.Begin(ring.Words(), 5, Edges::Open, 0, 0);
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(watch.See(ring.Words()), std::nullopt);
}

// Rows that are not the rule's run cannot send the search on for ever:
// under rule 51 a row never equals the next, yet these two do.
TEST(MeasuresTest, AWatchShownAnotherRunEndsUnanswered) {
    const BitRing start = Ring(Cells("..X.."), Edges::Ring);
    const BitRing other = Ring(Cells("X...."), Edges::Ring);
    CycleWatch watch;
    watch.Begin(start.Words(), 5, Edges::Ring, 51, 0);
    EXPECT_EQ(watch.See(other.Words()), std::nullopt);
    EXPECT_EQ(watch.See(other.Words()), std::nullopt);
    EXPECT_FALSE(watch.Watching());
}

}  // namespace
}  // namespace brindle
