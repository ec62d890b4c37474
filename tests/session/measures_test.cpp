// What a session measures of its run: the points the measures panel plots,
// the difference from a run with one first-row cell flipped, and the
// cycle, each against the core's own engines.
#include "core/measures.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "core/rule_facts.h"
#include "session/session.h"

namespace brindle {
namespace {

class MeasuresTest : public ::testing::Test {
protected:
    // A ring `width` cells wide: the picture area is 5 pixels larger.
    void Start(int width, int rule, Edges edges) {
        session.Resize(0, 0, width + 5, 60);
        session.SetRule(rule);
        session.SetEdges(edges);
        session.SetSeed(11);
        session.ChooseFirstRow(FirstRow::Mode::Random);
        session.Reset(progress);
    }
    BitRing FirstRing(std::optional<int> flip = std::nullopt) const {
        BitRing ring(session.automaton.cellsWide, session.automaton.edges);
        std::vector<std::uint8_t> cells = FirstRowCells(session.automaton.firstRow, session.automaton.cellsWide);
        if (flip) cells[static_cast<std::size_t>(*flip)] ^= 1;
        ring.SetCells(cells);
        return ring;
    }
    Session session;
    NullProgress progress;
};

// Every generation's point is the core's measure of the same run's row,
// and its difference the core's count against the flipped run.
TEST_F(MeasuresTest, PointsAreTheCoresMeasuresOfEachGeneration) {
    for (const Edges edges : {Edges::Ring, Edges::Mirror, Edges::Open}) {
        SCOPED_TRACE(EdgesName(edges));
        Start(70, 110, edges);
        session.measures.SetRecording(true);
        session.SetFlip(9);
        BitRing run = FirstRing(), flipped = FirstRing(9);
        run.LookAhead(-1);
        for (int k = 0; k < 80; ++k) session.Advance(progress);
        const std::vector<MeasurePoint> points = session.measures.TakePoints();
        ASSERT_EQ(points.size(), 81u);
        for (std::int64_t g = 0; g <= 80; ++g) {
            const MeasurePoint& p = points[static_cast<std::size_t>(g)];
            const RowMeasures expected = MeasureRow(run);
            EXPECT_EQ(p.generation, g);
            EXPECT_EQ(p.live, expected.live) << g;
            EXPECT_DOUBLE_EQ(p.entropy, expected.entropy) << g;
            EXPECT_EQ(p.difference, CountDifferences(run.Words(), flipped.Words())) << g;
            run.Step(110);
            flipped.Step(110);
        }
        // The picture's difference cells are those of the newest row too.
        const int row = session.automaton.CurrentRow();
        for (int x = 0; x < 70; ++x)
            EXPECT_EQ(
                session.measures.Differs(x, row),
                PackedCell(FirstRing().Words(), x) != PackedCell(FirstRing().Words(), x) ||
                    (session.automaton.Cell(x, row) == LiveColor) !=
                        [&] {
                            BitRing again = FirstRing(9);
                            for (int k = 0; k < 80; ++k) again.Step(110);
                            return again.Cell(x);
                        }())
                << x;
        session.SetFlip(std::nullopt);
    }
}

// The cycle a run finds is the one the core finds from its first row; a
// rule changed on the way starts the search again from there.
TEST_F(MeasuresTest, ARunFindsTheCycleOfItsFirstRow) {
    const struct {
        int rule, width;
        Edges edges;
    } cases[] = {{4, 20, Edges::Ring},
                 {1, 21, Edges::Ring},
                 {90, 24, Edges::Dead},
                 {30, 17, Edges::Mirror},
                 {110, 16, Edges::Live}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule) + " " + std::to_string(c.width));
        Start(c.width, c.rule, c.edges);
        const auto expected = FindCycle(FirstRing(), c.rule, 1'000'000);
        ASSERT_TRUE(expected);
        while (!session.measures.FoundCycle() && session.automaton.generation < 1'000'000) session.Advance(progress);
        EXPECT_EQ(session.measures.FoundCycle(), expected);
    }
    Start(20, 4, Edges::Ring);
    session.Advance(progress);
    session.SetRule(51);  // each step the complement: period 2 from here
    for (int k = 0; k < 10; ++k) session.Advance(progress);
    ASSERT_TRUE(session.measures.FoundCycle());
    EXPECT_EQ(session.measures.FoundCycle()->period, 2);
    EXPECT_EQ(session.measures.FoundCycle()->transient, 1);
}

TEST_F(MeasuresTest, OpenEdgesSeekNoCycle) {
    Start(20, 4, Edges::Open);
    for (int k = 0; k < 50; ++k) session.Advance(progress);
    EXPECT_FALSE(session.measures.FoundCycle());
}

// A far jump measures the generations it steps as packed rows too: the
// panel sees every generation, the same as a plain run's.
TEST_F(MeasuresTest, AFarJumpMeasuresEveryGenerationItPasses) {
    Start(70, 30, Edges::Ring);
    session.measures.SetRecording(true);
    session.measures.TakePoints();
    session.GoTo(1000, std::stop_token{}, progress);
    std::vector<MeasurePoint> points = session.measures.TakePoints();
    ASSERT_FALSE(points.empty());
    BitRing run = FirstRing();
    std::int64_t expected = 1;
    for (const MeasurePoint& p : points) {
        if (p.generation < expected) continue;  // measured again after the jump
        ASSERT_EQ(p.generation, expected);
        run.Step(30);
        EXPECT_EQ(p.live, MeasureRow(run).live) << p.generation;
        ++expected;
    }
    EXPECT_EQ(expected, 1001);
}

}  // namespace
}  // namespace brindle
