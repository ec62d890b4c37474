// The basin field against a brute-force model over every row, and against
// counts known in closed form.

#include "core/basin_field.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "every_row_model.h"
#include "tests/support/resident_peak.h"

namespace brindle {
namespace {

using Figures = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;

std::uint64_t LeastOfRotations(std::uint64_t row, int width) {
    std::uint64_t least = row;
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    for (int by = 1; by < width; ++by) least = std::min(least, ((row << by) | (row >> (width - by))) & mask);
    return least;
}

// The field by brute force: the rows on cycles are those every power of
// the step still reaches; every other row takes its attractor and one more
// than its height from the row it steps to.
std::vector<Figures> ModelField(int rule, int width, Edges edges) {
    const std::vector<std::uint32_t> next = StepEveryRow(rule, width, edges);
    const std::size_t rows = next.size();
    std::vector<bool> reached(rows, true);
    for (;;) {
        std::vector<bool> image(rows, false);
        for (std::size_t row = 0; row < rows; ++row)
            if (reached[row]) image[next[row]] = true;
        if (image == reached) break;
        reached = image;
    }
    std::vector<std::uint64_t> attractor(rows, 0), height(rows, 0);
    std::vector<bool> known(rows, false);
    std::map<std::uint64_t, std::uint64_t> period;
    for (std::size_t row = 0; row < rows; ++row) {
        if (!reached[row] || known[row]) continue;
        std::vector<std::size_t> cycle{row};
        for (std::size_t on = next[row]; on != row; on = next[on]) cycle.push_back(on);
        std::uint64_t least = ~std::uint64_t{0};
        for (const std::size_t on : cycle)
            least = std::min<std::uint64_t>(least, edges == Edges::Ring ? LeastOfRotations(on, width) : on);
        for (const std::size_t on : cycle) attractor[on] = least, known[on] = true;
        period[least] = cycle.size();
    }
    const auto resolve = [&](auto& self, std::size_t row) -> void {
        if (known[row]) return;
        self(self, next[row]);
        attractor[row] = attractor[next[row]];
        height[row] = height[next[row]] + 1;
        known[row] = true;
    };
    std::vector<bool> stepped(rows, false);
    for (std::size_t row = 0; row < rows; ++row) resolve(resolve, row), stepped[next[row]] = true;
    // Keyed by the cycle's own least row, as rotated basins share attractor.
    std::map<std::uint64_t, Figures> byCycle;
    std::vector<std::uint64_t> cycleOf(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        std::size_t on = row;
        while (!reached[on]) on = next[on];
        std::uint64_t least = on;
        for (std::size_t c = next[on]; c != on; c = next[c]) least = std::min<std::uint64_t>(least, c);
        auto& [p, size, h, gardens, key] = byCycle[least];
        p = period[attractor[row]];
        key = attractor[row];
        ++size;
        h = std::max(h, height[row]);
        gardens += !stepped[row];
    }
    std::vector<Figures> field;
    for (const auto& [least, figures] : byCycle) field.push_back(figures);
    return field;
}

std::vector<Figures> FiguresOf(const BasinField& field) {
    std::vector<Figures> figures;
    for (const auto& [b, count] : field.kinds)
        for (std::uint64_t i = 0; i < count; ++i)
            figures.emplace_back(b.period, b.size, b.height, b.gardens, b.attractor);
    return figures;
}

class BasinFieldOnEdges : public testing::TestWithParam<Edges> {};

TEST_P(BasinFieldOnEdges, MatchesTheModelForEveryRuleUpToTwelveCells) {
    const Edges edges = GetParam();
    for (int width = 1; width <= 12; ++width)
        for (int rule = 0; rule < 256; ++rule) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width);
            const BasinField field = ComputeBasinField(rule, width, edges);
            std::vector<Figures> expected = ModelField(rule, width, edges);
            std::vector<Figures> got = FiguresOf(field);
            std::sort(expected.begin(), expected.end());
            const bool largestFirst =
                std::is_sorted(field.kinds.begin(), field.kinds.end(),
                               [](const BasinKind& a, const BasinKind& b) { return a.basin.size > b.basin.size; });
            ASSERT_TRUE(largestFirst);
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got, expected);
        }
}

INSTANTIATE_TEST_SUITE_P(, BasinFieldOnEdges, testing::Values(Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror),
                         [](const auto& info) { return std::string(EdgesName(info.param)); });

// Rule 90 is additive: on the ring it makes 2^(n-1) rows at odd widths and
// 2^(n-2) at even ones, so all others are Gardens of Eden.
TEST(BasinFieldTest, GardensOfRule90BeyondTheModel) {
    for (const int width : {13, 16, 19, 20}) {
        std::uint64_t gardens = 0;
        for (const auto& [basin, count] : ComputeBasinField(90, width, Edges::Ring).kinds)
            gardens += count * basin.gardens;
        const std::uint64_t rows = std::uint64_t{1} << width;
        EXPECT_EQ(gardens, rows - (rows >> (width % 2 == 0 ? 2 : 1))) << "width " << width;
    }
}

// Under the identity every row is its own basin; on the ring the kinds are
// the necklaces of n beads of two colours (OEIS A000031), on fixed edges
// every row stands alone.
TEST(BasinFieldTest, KindsGroupRotationsOnTheRingOnly) {
    const std::array<std::size_t, 9> necklaces{1, 2, 3, 4, 6, 8, 14, 20, 36};
    for (int width = 1; width <= 8; ++width) {
        const BasinField ring = ComputeBasinField(204, width, Edges::Ring);
        EXPECT_EQ(ring.kinds.size(), necklaces[static_cast<std::size_t>(width)]) << "width " << width;
        EXPECT_EQ(ring.Basins(), std::uint64_t{1} << width);
        EXPECT_EQ(ComputeBasinField(204, width, Edges::Dead).kinds.size(), std::size_t{1} << width);
    }
}

struct FieldCase {
    int rule;
    int width;
    Edges edges;
};

// The identity makes every row (on the ring every necklace) its own basin,
// the most kinds there can be; rule 51 pairs every row with its complement,
// rule 170 turns the ring, and rule 0 makes one basin of everything.
TEST(BasinFieldTest, MemoryStaysWithinTheEstimateForEveryKindOfField) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator holds more than the field asks for";
#endif
    const FieldCase cases[] = {{204, 18, Edges::Dead}, {204, 18, Edges::Mirror}, {204, 21, Edges::Ring},
                               {51, 18, Edges::Live},  {170, 21, Edges::Ring},   {0, 18, Edges::Dead},
                               {0, 21, Edges::Ring},   {30, 20, Edges::Ring},    {30, 24, Edges::Ring},
                               {110, 21, Edges::Dead}, {15, 23, Edges::Ring}};
    ComputeBasinField(110, 10, Edges::Ring);  // the code's own pages in
    for (const auto& [rule, width, edges] : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width << " " << EdgesName(edges));
        const auto peak = test::ResidentPeakOf([&] { ComputeBasinField(rule, width, edges); });
        if (!peak) GTEST_SKIP() << "no resident peak to read here";
        EXPECT_LE(*peak, BasinFieldBytes(width, edges));
    }
}

TEST(BasinFieldTest, RefusesWhatWouldNotFitWithTheBytesNeededAndAvailable) {
    const std::uint64_t needed = BasinFieldBytes(26, Edges::Dead);
    const auto refusal = BasinFieldRefusal(26, Edges::Dead, needed - 1);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("need up to " + std::to_string(needed) + " bytes"), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find(std::to_string(needed - 1) + " bytes"), std::string::npos) << *refusal;
    EXPECT_FALSE(BasinFieldRefusal(26, Edges::Dead, needed));
    EXPECT_FALSE(BasinFieldRefusal(26, Edges::Dead, std::nullopt));
    // Every row its own basin: a kind a row and the marks' bits at the least.
    EXPECT_GE(needed, (std::uint64_t{1} << 26) * sizeof(BasinKind) + 3 * (std::uint64_t{1} << 26) / 8);
    EXPECT_LT(BasinFieldBytes(26, Edges::Ring), needed / 8);
}

// Wider, against the necklace counts themselves (OEIS A000031): every least
// rotation finds its label, the rare ones above 2^(width-2) included.
TEST(BasinFieldTest, EveryNecklaceIsItsOwnKindUnderTheIdentityUpTo22Cells) {
    const std::array<std::size_t, 14> necklaces{60,   108,  188,   352,   632,   1182,  2192,
                                                4116, 7712, 14602, 27596, 52488, 99880, 190746};
    for (int width = 9; width <= 22; ++width) {
        const BasinField field = ComputeBasinField(204, width, Edges::Ring);
        EXPECT_EQ(field.kinds.size(), necklaces[static_cast<std::size_t>(width - 9)]) << "width " << width;
        EXPECT_EQ(field.Basins(), std::uint64_t{1} << width) << "width " << width;
    }
}

TEST(BasinFieldTest, RefusesOpenEdgesAndWidthsOutOfRange) {
    EXPECT_TRUE(BasinFieldRefusal(12, Edges::Open));
    EXPECT_TRUE(BasinFieldRefusal(0, Edges::Ring));
    EXPECT_TRUE(BasinFieldRefusal(MaxBasinWidth + 1, Edges::Ring));
    EXPECT_FALSE(BasinFieldRefusal(12, Edges::Mirror));
}

}  // namespace
}  // namespace brindle
