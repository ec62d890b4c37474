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
            automaton.SetRule(rule);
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

// A row put into an open line a word at a time lands as it does a cell at
// a time, wherever the line's outside has grown to, and the outside stays;
// a copy steps on as its original does.
TEST(BitRingTest, RowWordsLandInAnOpenLineAsCellsDo) {
    for (const int width : {1, 63, 64, 65, 130}) {
        for (const int grown : {0, 1, 5, 63, 64, 70}) {
            SCOPED_TRACE("width " + std::to_string(width) + ", grown " + std::to_string(grown));
            BitRing line(width, Edges::Open);
            line.SetCells(FirstRowCells({FirstRow::Mode::Random, 50, 7, ""}, width));
            for (int k = 0; k < grown; ++k) line.Step(150);
            const std::vector<std::uint8_t> row = FirstRowCells({FirstRow::Mode::Random, 50, 9, ""}, width);
            BitRing byCells = line;
            for (int x = 0; x < width; ++x) byCells.SetCell(x, row[static_cast<std::size_t>(x)] != 0);
            BitRing packed(width);
            packed.SetCells(row);
            std::vector<std::uint64_t> words = packed.Words();
            words.back() |= ~std::uint64_t{0} << 1 << ((width - 1) % 64);  // bits past the row are ignored
            line.SetRowWords(words.data());
            for (int k = 0; k < 12; ++k) {
                ASSERT_EQ(line.Words(), byCells.Words()) << "step " << k;
                ASSERT_EQ(line.LeftNeighbour(), byCells.LeftNeighbour()) << "step " << k;
                ASSERT_EQ(line.RightNeighbour(), byCells.RightNeighbour()) << "step " << k;
                line.Step(30);
                byCells.Step(30);
            }
        }
    }
}

// An open line that defers its outside for n steps steps on as the whole
// line does, through those steps and past them: with cells already beyond
// the reach when it starts, a row painted, the rule changed and the line
// copied partway, or its start made again.
TEST(BitRingTest, ALineThatDefersItsOutsideStepsAsTheWholeLine) {
    for (const int width : {1, 3, 64, 70}) {
        for (int rule = 0; rule < 256; ++rule) {
            for (const int start : {0, 1, 2}) {
                for (const int deferred : {0, 1, 2, 5, 37}) {
                    SCOPED_TRACE("width " + std::to_string(width) + ", rule " + std::to_string(rule) + ", start " +
                                 std::to_string(start) + ", deferred " + std::to_string(deferred));
                    BitRing whole(width, Edges::Open);
                    whole.SetCells(FirstRowCells({start == 0 ? FirstRow::Mode::SingleCell : FirstRow::Mode::Random, 50,
                                                  static_cast<std::uint64_t>(rule), ""},
                                                 width));
                    // Start 2: an outside grown wider than the reach.
                    if (start == 2)
                        for (int k = 0; k < 60; ++k) whole.Step(rule ^ 0x5A);
                    BitRing line = whole;
                    line.DeferOutside(deferred);
                    const int steps = 3 * deferred + 60;
                    const int laterRule = (rule * 7 + 3) % 256;
                    for (int k = 0; k < steps; ++k) {
                        ASSERT_EQ(line.Words(), whole.Words()) << "step " << k;
                        ASSERT_EQ(line.LeftNeighbour(), whole.LeftNeighbour()) << "step " << k;
                        ASSERT_EQ(line.RightNeighbour(), whole.RightNeighbour()) << "step " << k;
                        if (k == deferred / 2) {
                            const int x = (k * 5) % width;
                            line.SetCell(x, !line.Cell(x));
                            whole.SetCell(x, !whole.Cell(x));
                        }
                        if (k == deferred / 3 + 1) line = BitRing(line);
                        if (k == deferred + 20 && deferred == 5) {
                            line.SetCells(std::vector<std::uint8_t>(static_cast<std::size_t>(width), 1));
                            whole.SetCells(std::vector<std::uint8_t>(static_cast<std::size_t>(width), 1));
                            line.DeferOutside(deferred);
                        }
                        const int stepRule = k < deferred / 3 ? rule : laterRule;
                        line.Step(stepRule);
                        whole.Step(stepRule);
                    }
                }
            }
        }
    }
}

// Copies of a deferring line (a step's history keeps them) share what they
// noted; each steps on as the whole line does, whichever notes further or
// under another rule first, and whatever part of its outside it has made.
TEST(BitRingTest, CopiesOfADeferringLineGoOnApartExactly) {
    for (int rule = 0; rule < 256; ++rule) {
        SCOPED_TRACE("rule " + std::to_string(rule));
        BitRing whole(5, Edges::Open);
        whole.SetCells(FirstRowCells({FirstRow::Mode::Random, 50, static_cast<std::uint64_t>(rule), ""}, 5));
        BitRing line = whole;
        line.DeferOutside(120);
        // Cells reach the boundaries after some 60 steps: notes to share.
        for (int k = 0; k < 80; ++k) {
            line.Step(rule);
            whole.Step(rule);
        }
        BitRing kept = line, keptWhole = whole;
        const int other = (rule * 7 + 3) % 256;
        for (int k = 0; k < 200; ++k) {
            line.Step(rule);
            whole.Step(rule);
            if (k % 9 == 4) kept.MakeOutsideSteps(7);
            kept.Step(other);
            keptWhole.Step(other);
            ASSERT_EQ(line.Words(), whole.Words()) << "step " << k;
            ASSERT_EQ(kept.Words(), keptWhole.Words()) << "step " << k;
            ASSERT_EQ(kept.LeftNeighbour(), keptWhole.LeftNeighbour()) << "step " << k;
            ASSERT_EQ(kept.RightNeighbour(), keptWhole.RightNeighbour()) << "step " << k;
        }
        EXPECT_EQ(line.OutsideStepsOwed(), 0);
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
