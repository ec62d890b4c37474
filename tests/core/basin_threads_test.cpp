// The basin field and its statistics on many threads against one, and how
// the threads are run: every chunk once, a throw from the work or from the
// progress stopping them all.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include "core/basin_field.h"
#include "core/parallel_chunks.h"
#include "core/state_space.h"

namespace brindle {
namespace {

bool SameKinds(const std::vector<BasinKind>& a, const std::vector<BasinKind>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const BasinKind& x, const BasinKind& y) {
        return std::tie(x.count, x.basin.period, x.basin.size, x.basin.height, x.basin.gardens, x.basin.attractor) ==
               std::tie(y.count, y.basin.period, y.basin.size, y.basin.height, y.basin.gardens, y.basin.attractor);
    });
}

// Wide enough that every thread takes chunks of its own: the field is the
// same whatever the threads, chains of any thread meeting at joins (and
// rule 30 between dead cells readies joins enough to settle on threads).
TEST(BasinThreadsTest, AnyCountOfThreadsMakesTheFieldOfOne) {
    const std::tuple<int, int, Edges> cases[] = {
        {30, 23, Edges::Ring},   {110, 22, Edges::Ring}, {0, 22, Edges::Ring},
        {204, 21, Edges::Ring},  {45, 20, Edges::Dead},  {54, 20, Edges::Live},
        {62, 20, Edges::Mirror}, {170, 21, Edges::Ring}, {30, 22, Edges::Dead}};
    for (const auto& [rule, width, edges] : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width << " " << EdgesName(edges));
        const BasinField alone = ComputeBasinField(rule, width, edges, {}, 1);
        for (const int threads : {2, 7, 0})
            EXPECT_TRUE(SameKinds(ComputeBasinField(rule, width, edges, {}, threads).kinds, alone.kinds)) << threads;
    }
}

// Progress is told on the calling thread, which a throw stops: the other
// threads end and the throw comes out of the field.
TEST(BasinThreadsTest, AThrowFromProgressStopsEveryThread) {
    struct Stopped {};
    for (const int threads : {1, 4}) {
        int told = 0;
        EXPECT_THROW(ComputeBasinField(
                         30, 24, Edges::Ring,
                         [&](std::uint64_t, std::uint64_t) {
                             ++told;
                             throw Stopped{};
                         },
                         threads),
                     Stopped);
        EXPECT_EQ(told, 1) << threads;
    }
}

// The statistics on any count of threads are those of one.
TEST(BasinThreadsTest, StatsOnAnyCountOfThreadsAreThoseOfOne) {
    const std::tuple<int, int, Edges> cases[] = {
        {30, 23, Edges::Ring}, {110, 22, Edges::Ring}, {0, 21, Edges::Dead}, {54, 20, Edges::Mirror}};
    for (const auto& [rule, width, edges] : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width << " " << EdgesName(edges));
        const BasinStats alone = ComputeBasinStats(rule, width, edges, {}, 1);
        for (const int threads : {3, 0}) {
            const BasinStats many = ComputeBasinStats(rule, width, edges, {}, threads);
            ASSERT_EQ(many.shapes.size(), alone.shapes.size());
            for (std::size_t k = 0; k < alone.shapes.size(); ++k) {
                const BasinShape &a = alone.shapes[k], &b = many.shapes[k];
                EXPECT_EQ(std::tie(a.mostPredecessors, a.trees, a.largestTree, a.heightSum),
                          std::tie(b.mostPredecessors, b.trees, b.largestTree, b.heightSum))
                    << "kind " << k << ", threads " << threads;
                EXPECT_EQ(alone.field.kinds[k].basin.attractor, many.field.kinds[k].basin.attractor);
            }
        }
    }
}

TEST(ParallelChunksTest, EveryChunkIsWorkedOnceAndAThrowingChunkStopsTheRest) {
    for (const int threads : {1, 3, 16}) {
        std::vector<std::atomic<int>> worked(1000);
        ForEachChunk(threads, worked.size(), [&](std::uint64_t chunk) { ++worked[chunk]; }, {});
        EXPECT_TRUE(std::all_of(worked.begin(), worked.end(), [](const std::atomic<int>& n) { return n == 1; }))
            << threads;
        // The chunks after the throwing one take a tenth of a millisecond
        // each: all of them would take seconds, and the stop comes at the
        // next chunk each thread takes.
        std::atomic<int> after{0};
        EXPECT_THROW(ForEachChunk(threads, 100000,
                                  [&](std::uint64_t chunk) {
                                      if (chunk == 10) throw std::runtime_error("chunk 10");
                                      if (chunk > 10) {
                                          ++after;
                                          std::this_thread::sleep_for(std::chrono::microseconds(100));
                                      }
                                  },
                                  {}),
                     std::runtime_error);
        EXPECT_LT(after.load(), 100000 - 11) << threads;
    }
    EXPECT_EQ(ThreadsFor(5), 5);
    EXPECT_GE(ThreadsFor(0), 1);
}

}  // namespace
}  // namespace brindle
