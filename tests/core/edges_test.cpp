// Every engine steps every edge as a plain model of the edges' definitions.
#include "core/edges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/automaton.h"
#include "core/bit_ring.h"
#include "core/first_row.h"
#include "tests/support/edges_model.h"

namespace brindle {
namespace {

// Holds the packed ring, the same ring told its horizon, and the grid automaton to one slow model,
// cell by cell after each generation. All four start from the same row and step in lockstep, so
// the first mismatch names the generation and cell where an engine went wrong. A second test
// changes the edges in mid-run and rebuilds the model from the row then showing. The last takes
// the edges' names to text and back.
std::vector<std::uint8_t> FirstCells(int width, int rule, int variant) {
    if (variant == 0) return FirstRowCells({}, width);  // the single cell
    return FirstRowCells({FirstRow::Mode::Random, 50, static_cast<std::uint64_t>(width * 256 + rule), ""}, width);
}

// Widths below, at and past a word; all rules; a single cell and a random
// row; long enough for open edges to bring the outside in and back.
TEST(EdgesTest, EveryEngineStepsAsTheDefinitions) {
    NullProgress sink;
    for (const Edges edges : AllEdges) {
        for (const int width : {1, 2, 3, 63, 64, 65, 200}) {
            // Influence moves at most one cell a step, so a change can cross the whole row and go
            // on for 70 steps more: 200 cells run for 270 generations.
            const int generations = width + 70;
            for (int rule = 0; rule < 256; ++rule) {
                for (int variant = 0; variant < 2; ++variant) {
                    SCOPED_TRACE(std::string(EdgesName(edges)) + ", width " + std::to_string(width) + ", rule " +
                                 std::to_string(rule) + ", variant " + std::to_string(variant));
                    const std::vector<std::uint8_t> first = FirstCells(width, rule, variant);
                    test::EdgesModel model(first, edges);
                    BitRing ring(width, edges);
                    ring.SetCells(first);
                    // Knowing the steps to come, it may keep less of an open line.
                    BitRing picture(width, edges);
                    picture.SetCells(first);
                    // The horizon is exactly the number of steps the loop below takes; a longer
                    // loop needs a larger one here too.
                    picture.LookAhead(generations);
                    Automaton automaton;
                    // Seven rows are far fewer than the 71 or more generations run, so a
                    // generation's number is no row index and the checks ask for CurrentRow().
                    automaton.SetSize(width, 7);
                    automaton.SetEdges(edges);
                    // Must describe the same row as FirstCells, seed included: width 3 under rule
                    // 30 gives 798 in both.
                    automaton.firstRow = variant == 0 ? FirstRow{}
                                                      : FirstRow{FirstRow::Mode::Random, 50,
                                                                 static_cast<std::uint64_t>(width * 256 + rule), ""};
                    automaton.seedColumn = SeedColumnFor(width);
                    automaton.SetRule(rule);
                    automaton.ResetGrid(sink);
                    for (int generation = 1; generation <= generations; ++generation) {
                        model.Step(rule);
                        ring.Step(rule);
                        picture.Step(rule);
                        automaton.ComputeNextGeneration(sink);
                        const std::vector<std::uint64_t>& words = ring.Words();
                        for (int x = 0; x < width; ++x) {
                            ASSERT_EQ(ring.Cell(x), model.Cell(x)) << "generation " << generation << ", cell " << x;
                            // Reads the words directly, so their layout is checked as well as the
                            // ring's own accessor; at width 65 the last cell lies in a second
                            // word.
                            ASSERT_EQ(PackedCell(words, x), model.Cell(x)) << "generation " << generation;
                            ASSERT_EQ(picture.Cell(x), model.Cell(x)) << "generation " << generation << ", cell " << x;
                            ASSERT_EQ(automaton.Cell(x, automaton.CurrentRow()) == LiveColor, model.Cell(x))
                                << "generation " << generation << ", cell " << x;
                        }
                    }
                }
            }
        }
    }
}

// Open edges chosen again start from a line dead outside the ring, not
// from the line an earlier choice of them left.
TEST(EdgesTest, OpenEdgesChosenAgainStartFromADeadLine) {
    NullProgress sink;
    Automaton automaton;
    automaton.SetSize(40, 7);
    automaton.SetRule(30);
    automaton.seedColumn = 20;
    automaton.SetEdges(Edges::Open);
    automaton.ResetGrid(sink);
    // Rule 30 spreads a cell each way per step, so from column 20 the pattern reaches columns -40
    // to 80, well outside the 40 cells.
    for (int k = 0; k < 60; ++k) automaton.ComputeNextGeneration(sink);
    automaton.SetEdges(Edges::Ring);
    for (int k = 0; k < 3; ++k) automaton.ComputeNextGeneration(sink);
    // No reset follows: the row must carry over while the outside starts dead.
    automaton.SetEdges(Edges::Open);
    std::vector<std::uint8_t> row(40);
    for (int x = 0; x < 40; ++x) row[x] = automaton.Cell(x, automaton.CurrentRow()) == LiveColor;
    test::EdgesModel model(row, Edges::Open);
    // A live cell left just outside would be read by column 0 or 39 in the very first step.
    for (int generation = 1; generation <= 30; ++generation) {
        model.Step(30);
        automaton.ComputeNextGeneration(sink);
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(automaton.Cell(x, automaton.CurrentRow()) == LiveColor, model.Cell(x))
                << "generation " << generation << ", cell " << x;
    }
}

TEST(EdgesTest, NamesParseBack) {
    for (const Edges edges : AllEdges) EXPECT_EQ(ParseEdges(EdgesName(edges)), edges);
    // Case counts: a capital letter makes the name unknown.
    EXPECT_EQ(ParseEdges("Ring"), std::nullopt);
    EXPECT_EQ(ParseEdges(""), std::nullopt);
}

}  // namespace
}  // namespace brindle
