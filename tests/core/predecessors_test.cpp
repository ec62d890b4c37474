// Predecessors read from the de Bruijn graph against every row stepped by
// the plain engine, and exact counts far beyond what brute force reaches.

#include "core/predecessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>

#include "every_row_model.h"

namespace brindle {
namespace {

constexpr std::array<Edges, 4> BoundedEdges{Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror};

std::vector<std::uint64_t> Packed(const CellRow& row) {
    std::vector<std::uint64_t> words((row.size() + 63) / 64);
    for (std::size_t x = 0; x < row.size(); ++x) words[x / 64] |= std::uint64_t{row[x]} << (x % 64);
    return words;
}

class PredecessorsOnEdges : public testing::TestWithParam<Edges> {};

// Every rule and width 1 to 12; every row up to 8 cells, every 13th after.
TEST_P(PredecessorsOnEdges, MatchEveryRowSteppedByThePlainEngine) {
    const Edges edges = GetParam();
    for (int width = 1; width <= 12; ++width) {
        const std::uint64_t stride = width <= 8 ? 1 : 13;
        for (int rule = 0; rule < 256; ++rule) {
            const std::vector<std::uint32_t> next = StepEveryRow(rule, width, edges);
            std::vector<std::vector<CellRow>> from(next.size());
            for (std::uint64_t row = 0; row < next.size(); ++row) from[next[row]].push_back(CellsOf(row, width));
            for (std::uint64_t target = 0; target < next.size(); target += stride) {
                SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width << " row " << target);
                const CellRow row = CellsOf(target, width);
                std::vector<CellRow> expected = from[target];
                std::sort(expected.begin(), expected.end());
                const Predecessors predecessors(rule, row, edges);
                ASSERT_EQ(predecessors.Count(), BigCount(expected.size()));
                ASSERT_EQ(predecessors.None(), expected.empty());
                ASSERT_EQ(IsGardenOfEden(rule, Packed(row).data(), width, edges), expected.empty());
                ASSERT_EQ(predecessors.First(std::numeric_limits<std::size_t>::max()), expected);
                std::optional<CellRow> closest;
                int fewest = width + 1;
                for (const CellRow& candidate : expected) {  // sorted: the first among equals wins
                    int differ = 0;
                    for (int x = 0; x < width; ++x) differ += candidate[x] != row[x];
                    if (differ < fewest) fewest = differ, closest = candidate;
                }
                ASSERT_EQ(predecessors.Closest(), closest);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, PredecessorsOnEdges, testing::ValuesIn(BoundedEdges),
                         [](const auto& info) { return std::string(EdgesName(info.param)); });

TEST(PredecessorsTest, FirstStopsAtItsLimitInOrder) {
    // Rule 0 maps every row onto the dead one: all 2^5 rows, 00000 first.
    const Predecessors all(0, CellRow(5, 0), Edges::Ring);
    const std::vector<CellRow> first = all.First(3);
    EXPECT_EQ(first, (std::vector<CellRow>{{0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}}));
    EXPECT_TRUE(all.First(0).empty());
    EXPECT_EQ(all.Count(), BigCount(32));
}

// The count of a row's predecessors as the product of the rule's transfer
// matrices, one a cell, written out as a matrix product: T[y][(a,b)][(b,c)]
// is 1 when the rule takes (a, b, c) to y. The ring's count is the trace;
// fixed edges sum from the first nodes to the last they allow.
BigCount TransferMatrixCount(int rule, const CellRow& row, Edges edges) {
    using Vector = std::array<BigCount, 4>;
    const auto multiply = [&](const Vector& v, int cell) {
        Vector out;
        for (int from = 0; from < 4; ++from)
            for (int c = 0; c < 2; ++c)
                if (((rule >> (2 * from + c)) & 1) == cell) out[(2 * from + c) & 3] += v[from];
        return out;
    };
    BigCount total;
    for (int first = 0; first < 4; ++first) {
        const int before = first >> 1, cell0 = first & 1;
        if ((edges == Edges::Dead && before != 0) || (edges == Edges::Live && before != 1) ||
            (edges == Edges::Mirror && before != cell0))
            continue;
        Vector v;
        v[first] = BigCount(1);
        for (const std::uint8_t cell : row) v = multiply(v, cell);
        for (int last = 0; last < 4; ++last) {
            const int end = last >> 1, beyond = last & 1;
            const bool closes = edges == Edges::Ring   ? last == first
                                : edges == Edges::Dead ? beyond == 0
                                : edges == Edges::Live ? beyond == 1
                                                       : beyond == end;
            if (closes) total += v[last];
        }
    }
    return total;
}

// Widths about the count's blocks of 62 columns and the levels of its
// product, up to a thousand cells.
TEST(PredecessorsTest, CountsOfAThousandCellsAgreeWithTheTransferMatrices) {
    std::mt19937_64 random(2026);
    for (const int width : {62, 63, 64, 125, 126, 187, 1000})
        for (const Edges edges : BoundedEdges)
            for (const int rule : {0, 30, 60, 90, 110, 150, 184, 204, 232}) {
                // A row the rule makes, so that it has predecessors, and a random one.
                BitRing ring(width, edges);
                CellRow randomCells(static_cast<std::size_t>(width));
                for (auto& cell : randomCells) cell = random() & 1;
                ring.SetCells(randomCells);
                ring.Step(rule);
                CellRow made(static_cast<std::size_t>(width));
                for (int x = 0; x < width; ++x) made[static_cast<std::size_t>(x)] = ring.Cell(x);
                for (const bool isMade : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << "width " << width << " rule " << rule << " edges " << EdgesName(edges));
                    const CellRow& row = isMade ? made : randomCells;
                    const Predecessors predecessors(rule, row, edges);
                    EXPECT_EQ(predecessors.Count(), TransferMatrixCount(rule, row, edges));
                    EXPECT_EQ(IsGardenOfEden(rule, Packed(row).data(), width, edges), predecessors.Count().IsZero());
                    if (isMade) {
                        EXPECT_FALSE(predecessors.None());
                    }
                }
            }
}

// Rule 90 is additive: a row it makes on the ring of even width has
// exactly four predecessors (those of period 2 make the dead row), and on
// dead edges of even width it is one to one. Rule 0 makes the dead row from
// all 2^1000 rows.
TEST(PredecessorsTest, PublishedCountsAtAThousandCells) {
    CellRow made(1000, 0);
    for (int x = 0; x < 1000; x += 3) made[x] = 1;
    BitRing ring(1000, Edges::Ring);
    ring.SetCells(made);
    ring.Step(90);
    CellRow row(1000);
    for (int x = 0; x < 1000; ++x) row[x] = ring.Cell(x);
    EXPECT_EQ(Predecessors(90, row, Edges::Ring).Count(), BigCount(4));
    EXPECT_EQ(Predecessors(90, made, Edges::Dead).Count(), BigCount(1));
    EXPECT_EQ(
        Predecessors(0, CellRow(1000, 0), Edges::Ring).Count().ToString(),
        "10715086071862673209484250490600018105614048117055336074437503883703510511249361224931983788156958581275946"
        "72917553146825187145285692314043598457757469857480393456777482423098542107460506237114187795418215304647"
        "4983581941267398767559165543946077062914571196477686542167660429831652624386837205668069376");
    CellRow one(1000, 0);
    one[500] = 1;
    EXPECT_TRUE(Predecessors(0, one, Edges::Ring).None());
    EXPECT_EQ(Predecessors(0, one, Edges::Ring).Closest(), std::nullopt);
}

TEST(BigCountTest, AddsCarriesOrdersAndPrints) {
    const BigCount max(std::numeric_limits<std::uint64_t>::max());
    const BigCount sum = max + BigCount(1);
    EXPECT_EQ(sum.ToString(), "18446744073709551616");
    EXPECT_EQ(sum.ToUint64(), std::nullopt);
    EXPECT_EQ(max.ToUint64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_LT(max, sum);
    EXPECT_EQ(BigCount().ToString(), "0");
    EXPECT_EQ(BigCount(1000000000).ToString(), "1000000000");
}

// Reading the row and counting tell each column behind them, and stop
// when told to.
TEST(PredecessorsTest, TheReadingAndTheCountTellTheirColumnsAndStopWhenTold) {
    struct Stop {};
    std::vector<std::size_t> read;
    const Predecessors zeros(0, CellRow(10000, 0), Edges::Ring, [&](std::size_t columns) { read.push_back(columns); });
    ASSERT_GT(read.size(), 1u);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end()));
    EXPECT_EQ(read.back(), 9999u);
    EXPECT_THROW(Predecessors(0, CellRow(300, 0), Edges::Ring, [](std::size_t) { throw Stop{}; }), Stop);
    // The count is told a block of columns at a time, and at each level of
    // its product.
    std::vector<std::size_t> told;
    EXPECT_EQ(zeros.Count([&](std::size_t columns) { told.push_back(columns); }), zeros.Count());
    ASSERT_GT(told.size(), 3u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LT(told.front(), 9999u);
    EXPECT_EQ(told.back(), 9999u);
    EXPECT_THROW(zeros.Count([](std::size_t columns) {
        if (columns > 100) throw Stop{};
    }),
                 Stop);
}

// Its limbs, least significant first, give the count back.
TEST(PredecessorsTest, ACountsLimbsAreItsBinaryDigits) {
    EXPECT_TRUE(BigCount().Limbs().empty());
    EXPECT_EQ(BigCount(0x123456789ABCDEFull).Limbs(), (std::vector<std::uint32_t>{0x89ABCDEF, 0x01234567}));
    const std::vector<std::uint32_t> limbs = Predecessors(0, CellRow(100, 0), Edges::Ring).Count().Limbs();
    EXPECT_EQ(limbs, (std::vector<std::uint32_t>{0, 0, 0, 16}));  // 2^100
}

}  // namespace
}  // namespace brindle
