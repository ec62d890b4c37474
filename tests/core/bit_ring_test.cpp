// The bit-parallel ring steps exactly as the automaton steps its rows.
#include "core/bit_ring.h"

#include <gtest/gtest.h>

#include "core/automaton.h"
#include "core/first_row.h"

namespace brindle {
namespace {

TEST(BitRingTest, StepsAsTheAutomatonForEveryRuleAndWidth) {
    NullProgress sink;
    // Widths below, at and past whole words; both ends of the ring wrap.
    for (const int width : {1, 2, 3, 63, 64, 65, 127, 128, 129, 200, 380}) {
        for (int rule = 0; rule < 256; ++rule) {
            SCOPED_TRACE("width " + std::to_string(width) + ", rule " + std::to_string(rule));
            const FirstRow first{FirstRow::Mode::Random, 50, static_cast<std::uint64_t>(width * 256 + rule), ""};
            Automaton automaton;
            automaton.SetSize(width, 12);
            automaton.firstRow = first;
            automaton.ruleNumber = static_cast<std::int16_t>(rule);
            automaton.FlagsFromRuleNumber();
            automaton.ResetGrid(sink);
            BitRing ring(width);
            ring.SetCells(FirstRowCells(first, width));
            for (int generation = 1; generation <= 10; ++generation) {
                automaton.ComputeNextGeneration(sink);
                ring.Step(rule);
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(ring.Cell(x), automaton.Cell(x, automaton.CurrentRow()) == LiveColor)
                        << "generation " << generation << ", cell " << x;
            }
        }
    }
}

TEST(BitRingTest, CellsPastTheRingStayDead) {
    BitRing ring(70);
    ring.SetCells(std::vector<std::uint8_t>(70, 0));
    ring.Step(255);  // everything becomes live
    EXPECT_EQ(ring.Words()[0], ~std::uint64_t{0});
    EXPECT_EQ(ring.Words()[1], (std::uint64_t{1} << 6) - 1);
}

}  // namespace
}  // namespace brindle
