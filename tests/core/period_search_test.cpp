// Far steps through the periods of a run land exactly where stepping every
// generation lands.
#include "core/period_search.h"

#include <gtest/gtest.h>

#include "core/first_row.h"

namespace brindle {
namespace {

BitRing Ring(int width, Edges edges, const FirstRow& first) {
    BitRing ring(width, edges);
    ring.SetCells(FirstRowCells(first, width));
    return ring;
}

// Widths below, at and past whole words; rules whose runs repeat at once,
// soon or late; every edge, open ones never skipped.
TEST(PeriodSearchTest, SteppingThroughPeriodsLandsWhereEveryStepLands) {
    const FirstRow single{};
    const FirstRow random{FirstRow::Mode::Random, 50, 7, ""};
    for (const Edges edges : AllEdges)
        for (const int width : {1, 5, 63, 64, 65, 130})
            for (const int rule : {0, 30, 45, 90, 110, 184})
                for (const FirstRow& first : {single, random})
                    for (const std::int64_t steps : {0, 1, 7, 1000, 5432}) {
                        SCOPED_TRACE(std::string(EdgesName(edges)) + " width " + std::to_string(width) + " rule " +
                                     std::to_string(rule) + " steps " + std::to_string(steps));
                        BitRing far = Ring(width, edges, first);
                        BitRing plain = far;
                        far.LookAhead(steps);
                        plain.LookAhead(steps);
                        StepThroughPeriods(far, rule, steps);
                        for (std::int64_t k = 0; k < steps; ++k) plain.Step(rule);
                        ASSERT_EQ(far.Words(), plain.Words());
                    }
}

// Rule 110 from one cell on the start-up ring of 372 cells repeats every
// 744 generations from generation 6801 on: the search finds that period
// (Brent's is the least), and a step to 2^40 is over at once.
TEST(PeriodSearchTest, FindsTheLeastPeriodAndCrossesThemAll) {
    BitRing ring = Ring(372, Edges::Ring, {});
    PeriodSearch search;
    search.Begin(ring.Words());
    std::int64_t generation = 0;
    while (!search.See((ring.Step(110), ring.Words())) && generation < 100000) ++generation;
    ASSERT_TRUE(search.Found());
    EXPECT_EQ(*search.Found(), 744);

    BitRing far = Ring(372, Edges::Ring, {});
    std::int64_t told = 0;
    StepThroughPeriods(far, 110, std::int64_t{1} << 40, [&](std::int64_t stepped) { told = stepped; });
    EXPECT_EQ(told, std::int64_t{1} << 40);
    BitRing near = Ring(372, Edges::Ring, {});
    // 2^40 = 6801 + 744 k + r, so the row is the one at 6801 + r.
    const std::int64_t r = ((std::int64_t{1} << 40) - 6801) % 744;
    for (std::int64_t k = 0; k < 6801 + r; ++k) near.Step(110);
    EXPECT_EQ(far.Words(), near.Words());
}

// A row and its twin repeat together only once both have: the pair's
// period is a common multiple of each one's.
TEST(PeriodSearchTest, APairRepeatsWhenBothRowsDo) {
    BitRing row = Ring(12, Edges::Ring, {});
    BitRing twin = row;
    twin.SetCell(0, !twin.Cell(0));
    PeriodSearch alone, pair;
    alone.Begin(row.Words());
    pair.Begin(row.Words(), twin.Words());
    for (int k = 0; k < 10000 && !pair.Found(); ++k) {
        row.Step(30);
        twin.Step(30);
        alone.See(row.Words());
        pair.See(row.Words(), twin.Words());
    }
    ASSERT_TRUE(alone.Found() && pair.Found());
    EXPECT_EQ(*pair.Found() % *alone.Found(), 0);
}

}  // namespace
}  // namespace brindle
