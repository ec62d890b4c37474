// The basin of one row against the state space at small widths, and
// against plain stepping on rows too wide for a field.

#include "core/row_basin.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>

#include "core/bit_ring.h"
#include "core/state_space.h"

namespace brindle {
namespace {

class RowBasinOnEdges : public testing::TestWithParam<Edges> {};

TEST_P(RowBasinOnEdges, EveryRowsBasinIsTheStateSpaces) {
    const Edges edges = GetParam();
    for (const int width : {1, 4, 7, 10})
        for (int rule = 0; rule < 256; rule += 3) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width);
            const StateSpace space = ComputeStateSpace(rule, width, edges);
            const StateSpaceKinds kinds = KindsOfBasins(space);
            for (std::uint32_t row = 0; row < space.successor.size(); ++row) {
                // A row's basin number leads to its kind, and the kind's basin is the one
                // compared, so BasinOfRow must give the attractor of the kind, not one particular
                // to the row's own basin.
                const Basin& basin = kinds.field.kinds[kinds.kindOfBasin[space.basin[row]]].basin;
                // With no memory to spare, without the field; with unknown
                // memory, with it, for the first rows.
                const bool withField = row < 4;
                const RowBasin found =
                    BasinOfRow(rule, row, width, edges, withField ? std::nullopt : std::optional<std::uint64_t>(0));
                ASSERT_EQ(found.period, basin.period) << "row " << row;
                ASSERT_EQ(found.transient, space.height[row]) << "row " << row;
                ASSERT_EQ(found.attractor, basin.attractor) << "row " << row;
                // Size and height are known only with the field, so they must be empty without it,
                // while period, transient and attractor must be right both ways.
                ASSERT_EQ(found.size, withField ? std::optional(basin.size) : std::nullopt) << "row " << row;
                ASSERT_EQ(found.height, withField ? std::optional(basin.height) : std::nullopt) << "row " << row;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(, RowBasinOnEdges, testing::Values(Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror),
                         [](const auto& info) { return std::string(EdgesName(info.param)); });

// Rows too wide for a field, stepped until one repeats, every row kept.
TEST(RowBasinTest, WideRowsMatchPlainSteppingUpTo64Cells) {
    std::mt19937_64 random(7);
    int checked = 0;
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Mirror})
        for (const int width : {33, 47, 63, 64})
            for (const int rule : {110, 54, 62, 90, 184, 170}) {
                SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width << " " << EdgesName(edges));
                // Shifting a 64-bit value by 64 is undefined, so the full width has its own mask.
                const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
                const std::uint64_t row = random() & mask;
                BitRing ring(width, edges);
                ring.SetWords({row});
                std::unordered_map<std::uint64_t, std::uint64_t> seen;
                std::vector<std::uint64_t> rows;
                // seen maps a row to the step it first appeared at, and rows[i] is the row at step
                // i. emplace fails on the first repeat and ends the walk; the step limit ends it
                // before the current row is recorded.
                for (std::uint64_t step = 0; step < 400000 && seen.emplace(ring.Words()[0], step).second; ++step) {
                    rows.push_back(ring.Words()[0]);
                    ring.Step(rule);
                }
                // After a walk cut off by the limit the row is not in seen, and the combination is
                // skipped. count comes first because operator[] would insert the missing row.
                if (!seen.count(ring.Words()[0]) || seen[ring.Words()[0]] == rows.size()) continue;  // too long
                // With rows A B C D and then C again, seen gives 2 for C and rows holds 4, so the
                // transient is 2 and the period 4 - 2 = 2.
                const std::uint64_t transient = seen[ring.Words()[0]];
                std::uint64_t least = ~std::uint64_t{0};
                // The attractor is the least row on the cycle, on the ring the least over all
                // rotations too. A turn by 0 is handled apart because at width 64 it would shift
                // right by 64.
                for (std::size_t i = transient; i < rows.size(); ++i)
                    for (int by = 0; by < (edges == Edges::Ring ? width : 1); ++by)
                        least =
                            std::min(least, by == 0 ? rows[i] : ((rows[i] << by) | (rows[i] >> (width - by))) & mask);
                const RowBasin found = BasinOfRow(rule, row, width, edges);
                EXPECT_EQ(found.transient, transient);
                EXPECT_EQ(found.period, rows.size() - transient);
                EXPECT_EQ(found.attractor, least);
                EXPECT_FALSE(found.size);
                ++checked;
            }
    // Of the 72 combinations at least 40 must have been compared, so skipped walks cannot empty
    // the test unnoticed.
    EXPECT_GE(checked, 40);
}

// The shift on the ring: every row is on a cycle as long as its rotations.
TEST(RowBasinTest, TheShiftTurnsEveryRowThroughItsRotations) {
    // The pattern repeats every 16 cells, so it has 16 distinct rotations, and rule 170, which
    // copies each cell's right neighbour, passes through them all. With its top eight bits 0 it is
    // already the least of them.
    const std::uint64_t row = 0x00FF00FF00FF00FFu;
    const RowBasin found = BasinOfRow(170, row, 64, Edges::Ring);
    EXPECT_EQ(found.period, 16u);
    EXPECT_EQ(found.transient, 0u);
    EXPECT_EQ(found.attractor, 0x00FF00FF00FF00FFu);
}

}  // namespace
}  // namespace brindle
