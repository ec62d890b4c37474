// The attractors' one-cell jumps against a brute-force model of every row.

#include "core/attractor_jumps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "every_row_model.h"

namespace brindle {
namespace {

// Each row's cycle, named by its least row (on the ring, rotation), by
// walking until a row repeats.
std::vector<std::uint32_t> CycleNames(const std::vector<std::uint32_t>& next, int width, Edges edges) {
    // The shift is done in 64 bits, so a width of 32 would still give a full mask; width 5 gives
    // 31.
    const std::uint32_t mask = static_cast<std::uint32_t>((std::uint64_t{1} << width) - 1);
    // On the ring a row stands for all its rotations, so cycles that are turned copies of each
    // other get one name: at width 5, row 16 is named 1.
    const auto named = [&](std::uint32_t row) {
        std::uint32_t least = row;
        if (edges == Edges::Ring)
            for (int by = 1; by < width; ++by) least = std::min(least, ((row << by) | (row >> (width - by))) & mask);
        return least;
    };
    std::vector<std::uint32_t> names(next.size());
    for (std::uint32_t row = 0; row < next.size(); ++row) {
        std::map<std::uint32_t, int> seen;
        std::uint32_t on = row;
        while (seen.emplace(on, 0).second) on = next[on];
        // The walk stops at the first row met twice, which lies on the cycle even when the
        // starting row only leads into it.
        std::uint32_t name = named(on);
        for (std::uint32_t c = next[on]; c != on; c = next[c]) name = std::min(name, named(c));
        names[row] = name;
    }
    return names;
}

class AttractorJumpsOnEdges : public testing::TestWithParam<Edges> {};

TEST_P(AttractorJumpsOnEdges, EveryFlipOfEveryCycleRowDrainsWhereTheModelSays) {
    const Edges edges = GetParam();
    // Steps of 5 take 52 rules, 0 and 255 among them.
    for (const int width : {1, 2, 5, 8})
        for (int rule = 0; rule < 256; rule += 5) {
            SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width);
            const std::vector<std::uint32_t> next = StepEveryRow(rule, width, edges);
            const std::vector<std::uint32_t> names = CycleNames(next, width, edges);
            AttractorJumps jumps(rule, width, edges);
            const BasinField& field = jumps.Field();
            for (std::size_t from = 0; from < field.kinds.size(); ++from) {
                // The model's: the cycle through the kind's attractor.
                const auto start = static_cast<std::uint32_t>(field.kinds[from].basin.attractor);
                std::map<std::uint32_t, std::uint64_t> expected;
                // Counts width flips for each row of the cycle, so a cycle of 3 rows at width 8
                // makes 24.
                std::uint64_t flips = 0;
                std::uint32_t on = start;
                // This ends only if the attractor lies on its own cycle; the test relies on the
                // field for that.
                do {
                    for (int x = 0; x < width; ++x, ++flips) ++expected[names[on ^ (1u << x)]];
                    on = next[on];
                } while (on != start);
                std::map<std::uint32_t, std::uint64_t> got;
                std::uint64_t sum = 0;
                std::uint32_t last = 0;
                for (const Jump& jump : jumps.From(from)) {
                    // Strictly rising indices also mean no kind comes twice, so the assignment to
                    // got below cannot hide a repeated jump. The first jump is exempt, as it may
                    // go to kind 0.
                    ASSERT_TRUE(got.empty() || jump.to > last) << "in the field's order";
                    last = jump.to;
                    got[static_cast<std::uint32_t>(field.kinds[jump.to].basin.attractor)] = jump.flips;
                    sum += jump.flips;
                }
                // Comparing whole maps also catches a target that is missing or extra, which the
                // sums alone could miss.
                ASSERT_EQ(got, expected) << "kind " << from;
                ASSERT_EQ(sum, jumps.FlipsOf(from));
                ASSERT_EQ(flips, jumps.FlipsOf(from));
            }
            // Asked again, the counts start afresh.
            std::uint64_t again = 0;
            for (const Jump& jump : jumps.From(0)) again += jump.flips;
            ASSERT_EQ(again, jumps.FlipsOf(0));
        }
}

INSTANTIATE_TEST_SUITE_P(, AttractorJumpsOnEdges, testing::Values(Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror),
                         [](const auto& info) { return std::string(EdgesName(info.param)); });

// Under the identity every row is its own basin: each flip is a jump to
// the kind of the flipped row, never back.
TEST(AttractorJumpsTest, UnderTheIdentityNoFlipComesBack) {
    AttractorJumps jumps(204, 6, Edges::Dead);
    for (std::size_t from = 0; from < jumps.Field().kinds.size(); ++from) {
        const std::vector<Jump> to = jumps.From(from);
        // Six flips give six different rows, from row 0 the rows 1, 2, 4, 8, 16 and 32, and with
        // dead edges each is a kind of its own. On the ring those six would be rotations of one
        // row and share a kind.
        ASSERT_EQ(to.size(), 6u);
        for (const Jump& jump : to) EXPECT_NE(jump.to, from);
    }
}

}  // namespace
}  // namespace brindle
