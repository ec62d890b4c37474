// The state space, its kinds and their shapes against a brute-force model
// over every row, and against published counts.

#include "core/state_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "every_row_model.h"
#include "tests/support/resident_peak.h"

namespace brindle {
namespace {

// Gives rows that are turns of one another a single name, the smallest number among them. The bits
// pushed out at the top come back at the bottom, and the mask drops what lies past the width: with
// 4 cells, 1000 turned by one becomes 0001, so its name is 1. The row must fit in the width, and
// the width must stay below 64 for the shift to be defined.
std::uint64_t LeastOfRotations(std::uint64_t row, int width) {
    std::uint64_t least = row;
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    for (int by = 1; by < width; ++by) least = std::min(least, ((row << by) | (row >> (width - by))) & mask);
    return least;
}

// Every row by brute force: on a cycle when stepping it comes back to it;
// its height the steps until a row on a cycle; its root that row; its
// cycle's name the least row (on the ring, rotation) of the cycle.
struct ModelRows {
    // All five are indexed by the row's number and have one entry a row. A row on a cycle has
    // height 0 and is its own root.
    std::vector<std::uint32_t> next, height, root, predecessors, cycleName;
};

// Builds everything from the table of single steps, so that it shares no shortcut with the code
// under test. Each row is walked to its cycle one step at a time, which is only quick enough for
// small widths.
ModelRows Model(int rule, int width, Edges edges) {
    ModelRows m;
    m.next = StepEveryRow(rule, width, edges);
    const std::size_t rows = m.next.size();
    // The rows on cycles are those every power of the step still reaches.
    std::vector<bool> onCycle(rows, true);
    // Each pass keeps the rows reached from a row still kept, so the set can only shrink and the
    // loop ends. With steps 5 to 3, 3 to 1 and 1 to itself, the first pass drops 5, the second
    // drops 3, and the third changes nothing.
    for (;;) {
        std::vector<bool> image(rows, false);
        for (std::size_t row = 0; row < rows; ++row)
            if (onCycle[row]) image[m.next[row]] = true;
        if (image == onCycle) break;
        onCycle = image;
    }
    // Remembers the name found for each root, so a cycle is walked once for each of its rows and
    // not again for every row that leads to it.
    std::map<std::size_t, std::uint32_t> nameOfRoot;
    m.height.resize(rows), m.root.resize(rows), m.predecessors.assign(rows, 0), m.cycleName.resize(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        ++m.predecessors[m.next[row]];
        std::size_t on = row;
        std::uint32_t steps = 0;
        // There are finitely many rows, so stepping from any of them must reach a cycle and the
        // walk ends.
        for (; !onCycle[on]; on = m.next[on]) ++steps;
        m.height[row] = steps;
        m.root[row] = static_cast<std::uint32_t>(on);
        // The 0 only holds the place; fresh is true the first time a root is met, and the real
        // name is then written through the iterator.
        const auto [named, fresh] = nameOfRoot.emplace(on, 0);
        if (fresh) {
            // On a ring, cycles that are turns of each other get the same name and so fall into
            // one kind. With other edges a turn is a different case, and each cycle keeps its own
            // least row. The loop starts one step on because this row is already counted, and does
            // nothing for a fixed row.
            std::uint64_t name = edges == Edges::Ring ? LeastOfRotations(on, width) : on;
            for (std::size_t c = m.next[on]; c != on; c = m.next[c])
                name = std::min<std::uint64_t>(name, edges == Edges::Ring ? LeastOfRotations(c, width) : c);
            named->second = static_cast<std::uint32_t>(name);
        }
        m.cycleName[row] = named->second;
    }
    return m;
}

// A kind's figures and shape, summed over all its basins, keyed by name.
using Summed = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                          std::uint64_t, std::uint64_t>;  // rows, cycle rows, height, gardens, most predecessors,
                                                          // trees, largest tree, height sum

std::map<std::uint32_t, Summed> ModelKinds(const ModelRows& m) {
    // A name met for the first time gets a tuple of zeros, which is the right start for both the
    // sums and the maxima below.
    std::map<std::uint32_t, Summed> kinds;
    std::map<std::uint32_t, std::uint64_t> treeRows;
    // Counts the root itself too, so a cycle row that nothing else leads to has a count of 1, and
    // only counts above 1 are trees.
    for (const std::uint32_t r : m.root) ++treeRows[r];
    for (std::size_t row = 0; row < m.next.size(); ++row) {
        auto& [rows, cycleRows, height, gardens, most, trees, largest, heightSum] = kinds[m.cycleName[row]];
        ++rows;
        height = std::max<std::uint64_t>(height, m.height[row]);
        gardens += m.predecessors[row] == 0;
        most = std::max<std::uint64_t>(most, m.predecessors[row]);
        heightSum += m.height[row];
        // Trees are counted at their roots, once each. Under rule 0 with 3 cells, all 8 rows step
        // to row 0: one cycle row, one tree of 8 rows, 7 gardens, and a height sum of 7.
        if (m.height[row] != 0) continue;
        ++cycleRows;
        trees += treeRows[row] > 1;
        largest = std::max(largest, treeRows[row]);
    }
    return kinds;
}

// Brings the statistics to the model's form. A kind holds one basin and how many there are like
// it, so sums are multiplied by the count, while height, most predecessors and largest tree are
// maxima and are not. The shape at index k belongs to the kind at index k. Keys are the
// attractors, which must therefore be the same least rows that the model uses as names.
std::map<std::uint32_t, Summed> KindsOf(const BasinStats& stats) {
    std::map<std::uint32_t, Summed> kinds;
    for (std::size_t k = 0; k < stats.field.kinds.size(); ++k) {
        const auto& [b, count] = stats.field.kinds[k];
        const BasinShape& s = stats.shapes[k];
        kinds[static_cast<std::uint32_t>(b.attractor)] =
            Summed{count * b.size,     count * b.period, b.height,      count * b.gardens,
                   s.mostPredecessors, count * s.trees,  s.largestTree, count * s.heightSum};
    }
    return kinds;
}

// The parameter is the edge rule, so each test below runs once for each value in the
// instantiation.
class StateSpaceOnEdges : public testing::TestWithParam<Edges> {};

TEST_P(StateSpaceOnEdges, RowsMatchTheModelAndBasinsAreNumberedByTheirLeastRows) {
    const Edges edges = GetParam();
    for (const int width : {1, 2, 5, 8, 11})
        for (int rule = 0; rule < 256; ++rule) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width);
            const ModelRows m = Model(rule, width, edges);
            const StateSpace space = ComputeStateSpace(rule, width, edges);
            ASSERT_EQ(space.successor, m.next);
            ASSERT_EQ(space.height, m.height);
            ASSERT_EQ(space.predecessors, m.predecessors);
            std::uint32_t basins = 0;
            // Numbers must first appear in the order 0, 1, 2 as rows rise. A number may be at most
            // the count seen so far, and equals it only when new: 0, 0, 1, 0, 2 passes, while 0, 2
            // fails at the 2.
            for (std::size_t row = 0; row < m.next.size(); ++row) {
                // One number a cycle, given as its first row comes.
                const std::uint32_t b = space.basin[row];
                ASSERT_EQ(b, space.basin[m.root[row]]);
                ASSERT_LE(b, basins);
                if (b == basins) ++basins;
            }
            ASSERT_EQ(space.basins, basins);
            // One number a cycle: rows share a basin when their roots
            // share a cycle.
            std::map<std::uint32_t, std::uint32_t> cycleOfBasin, basinOfCycle;
            for (std::size_t row = 0; row < m.next.size(); ++row) {
                // Only rows on cycles are needed here, since the loop above has tied every other
                // row to its root's number.
                if (m.height[row] != 0) continue;
                std::uint32_t least = m.root[row];
                for (std::uint32_t c = m.next[least]; c != m.root[row]; c = m.next[c]) least = std::min(least, c);
                // An entry already present is left as it is by emplace, so what comes back is the
                // value first stored. The two maps together fail both when one basin number covers
                // two cycles and when one cycle has two numbers.
                ASSERT_EQ(cycleOfBasin.emplace(space.basin[row], least).first->second, least);
                ASSERT_EQ(basinOfCycle.emplace(least, space.basin[row]).first->second, space.basin[row]);
            }
            ASSERT_EQ(cycleOfBasin.size(), basins);
        }
}

// The kinds are the field's, in its order, and their shapes the model's.
TEST_P(StateSpaceOnEdges, StatsAreTheFieldsKindsWithTheModelsShapes) {
    const Edges edges = GetParam();
    for (const int width : {1, 3, 6, 9, 12})
        for (int rule = 0; rule < 256; ++rule) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width);
            const BasinStats stats = ComputeBasinStats(rule, width, edges);
            const BasinField field = ComputeBasinField(rule, width, edges);
            ASSERT_EQ(stats.field.kinds.size(), field.kinds.size());
            for (std::size_t k = 0; k < field.kinds.size(); ++k) {
                const Basin &a = stats.field.kinds[k].basin, &b = field.kinds[k].basin;
                // Compares kind by kind at the same index, so the order must agree as well as the
                // figures.
                ASSERT_EQ(std::tie(stats.field.kinds[k].count, a.period, a.size, a.height, a.gardens, a.attractor),
                          std::tie(field.kinds[k].count, b.period, b.size, b.height, b.gardens, b.attractor))
                    << "kind " << k;
            }
            ASSERT_EQ(KindsOf(stats), ModelKinds(Model(rule, width, edges)));
        }
}

// The empty first argument leaves the suite without a prefix, and the edges' names tell the runs
// apart. Edges::Open is left out because the refusal tests below expect it to be turned down.
INSTANTIATE_TEST_SUITE_P(, StateSpaceOnEdges, testing::Values(Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror),
                         [](const auto& info) { return std::string(EdgesName(info.param)); });

// Rule 193 on a ring of 12 cells: the dead row has 29 predecessors, in
// rotation classes of 3, 12, 12 and 2 rows; the live row two.
TEST(StateSpaceTest, Rule193sDeadRingOf12HasPublishedPredecessors) {
    const StateSpace space = ComputeStateSpace(193, 12, Edges::Ring);
    EXPECT_EQ(space.predecessors[0], 29u);
    EXPECT_EQ(space.predecessors[4095], 2u);
    std::map<std::uint64_t, int> classes;
    // Groups the rows that step to the dead row by their least rotation. The group sizes must add
    // up to the 29 predecessors: 2 + 3 + 12 + 12.
    for (std::uint32_t row = 0; row < 4096; ++row)
        if (space.successor[row] == 0) ++classes[LeastOfRotations(row, 12)];
    std::vector<int> sizes;
    for (const auto& [least, rows] : classes) sizes.push_back(rows);
    // The map orders the groups by their least row, not by size, so the sizes are sorted before
    // comparing.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{2, 3, 12, 12}));
    const std::vector<std::uint64_t> histogram = InDegreeHistogram(193, 12, Edges::Ring);
    ASSERT_GE(histogram.size(), 30u);
    EXPECT_GE(histogram[29], 1u);
}

TEST(StateSpaceTest, InDegreeHistogramCountsEveryRowByItsPredecessors) {
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror})
        for (const int rule : {0, 30, 90, 110, 193, 204}) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " " << EdgesName(edges));
            const ModelRows m = Model(rule, 10, edges);
            // One entry for each count from 0 to the greatest, so the histogram must end at the
            // last count that occurs, with no zeros after it.
            std::vector<std::uint64_t> expected(*std::max_element(m.predecessors.begin(), m.predecessors.end()) + 1, 0);
            for (const std::uint32_t count : m.predecessors) ++expected[count];
            EXPECT_EQ(InDegreeHistogram(rule, 10, edges), expected);
        }
    // Rule 0 sends every row to the dead one.
    const std::vector<std::uint64_t> all = InDegreeHistogram(0, 8, Edges::Dead);
    // With 8 cells there are 256 rows. The dead row has all of them as predecessors, itself
    // included, so the counts run from 0 to 256 and the other 255 rows have none.
    ASSERT_EQ(all.size(), 257u);
    EXPECT_EQ(all[0], 255u);
    EXPECT_EQ(all[256], 1u);
}

TEST(StateSpaceTest, SharesAndMeansComeFromTheExactCounts) {
    BasinKind kind;
    kind.count = 3;
    kind.basin.size = 4;
    kind.basin.gardens = 1;
    // 3 basins of 4 rows are 12 of the 16 rows that 4 cells have; 1 garden in 4 rows is a quarter;
    // a height sum of 6 over 4 rows is 1.5.
    EXPECT_DOUBLE_EQ(ShareOfRows(kind, 4), 0.75);
    EXPECT_DOUBLE_EQ(GardenShare(kind.basin), 0.25);
    BasinShape shape;
    shape.heightSum = 6;
    EXPECT_DOUBLE_EQ(MeanHeight(kind.basin, shape), 1.5);
}

TEST(StateSpaceTest, MemoryStaysWithinTheEstimate) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator holds more than the field asks for";
#endif
    ComputeBasinStats(110, 10, Edges::Ring);  // the code's own pages in
    // The rules pull memory in different directions: 204 keeps every row and so gives the most
    // kinds, 0 gathers all rows in one basin, and 51 flips every cell and so pairs the rows in
    // cycles of two.
    const std::tuple<int, int, Edges> cases[] = {{204, 18, Edges::Dead}, {204, 19, Edges::Ring}, {0, 18, Edges::Ring},
                                                 {30, 18, Edges::Ring},  {51, 18, Edges::Live},  {204, 22, Edges::Ring},
                                                 {30, 24, Edges::Ring},  {110, 20, Edges::Dead}};
    for (const auto& [rule, width, edges] : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width << " " << EdgesName(edges));
        const auto peak = test::ResidentPeakOf([&] { ComputeBasinStats(rule, width, edges); });
        if (!peak) GTEST_SKIP() << "no resident peak to read here";
        EXPECT_LE(*peak, BasinStatsBytes(width, edges));
        // The histogram is allowed 1 MiB above its estimate, while the statistics above must keep
        // within theirs.
        const auto histogram = test::ResidentPeakOf([&] { InDegreeHistogram(rule, width, edges); });
        EXPECT_LE(*histogram, InDegreeHistogramBytes(width) + (std::uint64_t{1} << 20));
    }
}

TEST(StateSpaceTest, StatsRefuseWhatWouldNotFitWithTheBytesNeededAndAvailable) {
    const std::uint64_t needed = BasinStatsBytes(32, Edges::Ring);
    // A refusal is a text and its absence means the work may go ahead. One byte short must be
    // refused and exactly enough accepted, so the bound is inclusive.
    const auto refusal = BasinStatsRefusal(32, Edges::Ring, needed - 1);
    ASSERT_TRUE(refusal);
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // message begins.
    EXPECT_EQ(refusal->rfind("the basin statistics of 32 cells takes up to " + std::to_string(needed) + " bytes", 0),
              0u)
        << *refusal;
    EXPECT_NE(refusal->find(std::to_string(needed - 1) + " bytes"), std::string::npos) << *refusal;
    EXPECT_FALSE(BasinStatsRefusal(32, Edges::Ring, needed));
    // With the available memory unknown, size is no ground for refusal; the width and the edges
    // still are, as the next three lines check.
    EXPECT_FALSE(BasinStatsRefusal(32, Edges::Ring, std::nullopt));
    EXPECT_TRUE(BasinStatsRefusal(33, Edges::Ring, std::nullopt));
    EXPECT_TRUE(BasinStatsRefusal(0, Edges::Ring, std::nullopt));
    EXPECT_TRUE(BasinStatsRefusal(12, Edges::Open, std::nullopt));
    // Under the identity every necklace is a kind with its shape.
    EXPECT_GE(needed, RowClassCount(32, Edges::Ring) * (sizeof(BasinKind) + sizeof(BasinShape)));
    // The shapes come on top of the field, so the statistics must ask for more than the field
    // alone.
    EXPECT_GT(needed, BasinFieldBytes(32, Edges::Ring));
}

TEST(StateSpaceTest, RefusesWhatWouldNotFitWithTheBytesNeededAndAvailable) {
    const std::uint64_t needed = BasinStatsBytes(24, Edges::Dead);
    // Here the caller supplies both the subject that opens the message and the bytes needed.
    const auto refusal = StateSpaceRefusal("the basin statistics", 24, Edges::Dead, needed, needed - 1);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rfind("the basin statistics of 24 cells takes up to " + std::to_string(needed) + " bytes", 0),
              0u)
        << *refusal;
    EXPECT_NE(refusal->find(std::to_string(needed - 1) + " bytes"), std::string::npos) << *refusal;
    EXPECT_FALSE(StateSpaceRefusal("x", 24, Edges::Dead, needed, needed));
    // No bytes are needed in these three calls, so only the edges or the width can be what is
    // refused. A ring of 32 cells is refused here, though the basin statistics accept that width.
    EXPECT_TRUE(StateSpaceRefusal("x", 12, Edges::Open, 0, std::nullopt));
    EXPECT_TRUE(StateSpaceRefusal("x", 32, Edges::Ring, 0, std::nullopt));
    EXPECT_TRUE(StateSpaceRefusal("x", 0, Edges::Ring, 0, std::nullopt));
    // A word a row for each of the state space's arrays at the least.
    EXPECT_GE(StateSpaceBytes(24), (std::uint64_t{1} << 24) * 16);
}

}  // namespace
}  // namespace brindle
