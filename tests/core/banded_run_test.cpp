// A run stepped in bands over threads, a block of generations at a time,
// makes every row exactly as BitRing steps it.
#include "core/banded_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/first_row.h"

namespace brindle {
namespace {

// A run longer than any block.
constexpr std::int64_t Long = std::int64_t{1} << 20;

std::vector<std::uint64_t> RowOf(const BandedRun& run, int k) {
    return {run.Row(k), run.Row(k) + run.WordsPerRow()};
}

// Rules with and without a live background, odd ones among them; widths
// smaller than the threads, at and past whole words, and wider than a
// block's cells around a band; blocks cut short at the run's end.
TEST(BandedRunTest, EveryRowIsBitRingsOnAnyEdgesThreadsAndWidth) {
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror}) {
        for (const int width : {1, 5, 63, 64, 65, 200, 1000, 4161}) {
            for (const int threads : {1, 2, 3, 8}) {
                for (const int rule : {30, 110, 90, 0, 255, 1, 105}) {
                    SCOPED_TRACE(std::string(EdgesName(edges)) + ", width " + std::to_string(width) + ", " +
                                 std::to_string(threads) + " threads, rule " + std::to_string(rule));
                    BitRing ring(width, edges);
                    ring.SetCells(FirstRowCells({FirstRow::Mode::Random, 50, static_cast<std::uint64_t>(width), ""},
                                                width));
                    const BandedRunPlan plan = PlanBandedRun(width, threads, Long, 0, true, 1);
                    BandedRun run(ring, rule, plan);
                    ASSERT_LE(run.Threads(), threads);
                    const int generations = 2 * run.BlockGenerations() + 22;
                    for (int done = 0; done < generations;) {
                        const int block = std::min(run.BlockGenerations(), generations - done);
                        run.StepBlock(block);
                        for (int k = 0; k < block; ++k) {
                            ring.Step(rule);
                            ASSERT_EQ(RowOf(run, k), ring.Words()) << "generation " << done + k + 1;
                        }
                        done += block;
                    }
                    ASSERT_EQ(run.Line().Words(), ring.Words());
                }
            }
        }
    }
}

// Bands as wide as a block's reach and more: the cells each band takes from
// its neighbours are all it needs for a whole block.
TEST(BandedRunTest, WideBandsOverWholeBlocksMatchBitRing) {
    for (const Edges edges : {Edges::Ring, Edges::Mirror}) {
        for (const int rule : {30, 110}) {
            const int width = 16 * 64 * 40 + 17;
            BitRing ring(width, edges);
            ring.SetCells(FirstRowCells({FirstRow::Mode::Random, 50, 3, ""}, width));
            BandedRun run(ring, rule, PlanBandedRun(width, 4, Long, 0, true, 1));
            ASSERT_EQ(run.Threads(), 4);
            ASSERT_GT(run.BlockGenerations(), 64);
            for (int block = 0; block < 3; ++block) {
                run.StepBlock(run.BlockGenerations());
                for (int k = 0; k < run.BlockGenerations(); ++k) ring.Step(rule);
                ASSERT_EQ(run.Line().Words(), ring.Words()) << "block " << block;
            }
        }
    }
}

TEST(BandedRunTest, PlanKeepsBlocksWithinTheirRoomAndCountsItsMemory) {
    const BandedRunPlan wide = PlanBandedRun(1 << 20, 8, Long, (1 << 20) + 2);
    EXPECT_EQ(wide.threads, 8);
    EXPECT_EQ(wide.blockGenerations, 1);  // a line of a text of 1M cells: 1 MB, not 2 and a bit
    EXPECT_GE(wide.bytes, std::uint64_t{1} * ((1 << 20) + 2 + (1 << 17)));
    EXPECT_EQ(PlanBandedRun(1 << 20, 8, Long, std::uint64_t{1} << 30).blockGenerations, 1);
    const BandedRunPlan square = PlanBandedRun(1 << 16, 8, Long);
    EXPECT_EQ(square.bands, 16);
    EXPECT_EQ(square.blockGenerations, 256);  // 2 MB of rows of 8 kB
    EXPECT_EQ(PlanBandedRun(100, 8, Long, 0, true, 1).threads, 2);  // a band a thread at most
    EXPECT_EQ(PlanBandedRun(100, 8, Long, 0, true, 1).bands, 2);
    EXPECT_EQ(PlanBandedRun(8192, 8, Long).threads, 2);  // bands of 64 words at least
    EXPECT_EQ(PlanBandedRun(8064, 8, Long).threads, 1);
    EXPECT_EQ(PlanBandedRun(1 << 16, 0, Long).threads, 1);
    EXPECT_EQ(PlanBandedRun(1 << 16, 8, 100).blockGenerations, 100);  // no longer than the run
    EXPECT_LT(PlanBandedRun(1 << 16, 8, 100).bytes, square.bytes);

    EXPECT_EQ(BandedRunRefusal(wide, wide.bytes), std::nullopt);
    EXPECT_EQ(BandedRunRefusal(wide, std::nullopt), std::nullopt);
    const auto refusal = BandedRunRefusal(wide, 1000000);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(std::to_string(wide.bytes) + " bytes"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("1000000 bytes (1.0 MB) are available"), std::string::npos) << *refusal;
}

// Unless threads are asked for, a run below the threshold (or of narrow
// rows) takes one and a run above it every core; a row of one band takes
// one whatever is asked.
TEST(BandedRunTest, SmallRunsStayOnOneThreadUnlessAskedOtherwise) {
    EXPECT_EQ(RunThreads(1 << 20, 255, 0), 1);
    EXPECT_EQ(RunThreads(1 << 20, 256, 0), DefaultThreads());
    EXPECT_EQ(RunThreads(1 << 18, 1 << 10, 0), DefaultThreads());
    EXPECT_EQ(RunThreads((1 << 18) - 1, 1 << 24, 0), 1);
    EXPECT_EQ(RunThreads(100, 10, 6), 6);
    EXPECT_EQ(RunThreads(100, 10, 1000), MaxThreads);
    EXPECT_EQ(PlanBandedRun(4096, RunThreads(4096, std::int64_t{1} << 30, 0), Long).threads, 1);
}

TEST(BandedRunTest, RowRangesCoverTheBlockOnceInOrder) {
    BitRing ring(6400);
    BandedRun run(ring, 30, PlanBandedRun(6400, 3, Long, 0, true, 1));
    for (const int rows : {1, 2, 64}) {
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
        run.ForRowRanges(rows, [&](int first, int end) {
            for (int k = first; k < end; ++k) ++seen[static_cast<std::size_t>(k)];
        });
        for (const auto& count : seen) EXPECT_EQ(count.load(), 1);
    }
}

// Every piece of every share once, whichever member takes it, shares one
// after another as a run makes them, each of more pieces than the last
// now and then (a member late for one share must take nothing of the
// next); a failure comes back to the caller, and the team goes on.
TEST(ThreadTeamTest, DoesEachPieceOnceAndPassesOnAFailure) {
    ThreadTeam team(4);
    for (int share = 0; share < 20000; ++share) {
        const int pieces = 1 + share % 37;
        std::vector<std::atomic<int>> done(static_cast<std::size_t>(pieces));
        team.Share(pieces, [&](int piece) { ++done[static_cast<std::size_t>(piece)]; });
        for (const auto& count : done) ASSERT_EQ(count.load(), 1) << "share " << share;
    }
    EXPECT_THROW(team.Share(8, [](int piece) {
        if (piece == 5) throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    std::atomic<int> sum{0};
    team.Share(8, [&](int piece) { sum += piece; });
    EXPECT_EQ(sum.load(), 28);
    EXPECT_GE(DefaultThreads(), 1);
    EXPECT_LE(DefaultThreads(), MaxDefaultThreads);
}

}  // namespace
}  // namespace brindle
