// Going back a step or a stroke, far ahead to a generation, and rules that
// grow when browsed, on a session alone.
#include <gtest/gtest.h>

#include <stop_token>
#include <vector>

#include "resources/dialog_templates.h"
#include "session/session.h"

namespace brindle {
namespace {

// Everything a step back must give back exactly.
struct Picture {
    std::vector<ColorValue> cells;
    std::vector<ColorValue> pixels;
    std::int64_t generation = 0;
    std::int32_t offsetX = 0, offsetY = 0;
    bool operator==(const Picture&) const = default;
};

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
        session.SetRule(30);
        session.SetSeed(7);
        session.ChooseFirstRow(FirstRow::Mode::Random);
        session.Reset(progress);
    }
    Picture Now() const {
        const OffscreenSurface& surface = session.view().Surface();
        Picture p{session.automaton().cells,
                  {},
                  session.automaton().generation,
                  session.view().offsetX,
                  session.view().offsetY};
        for (int y = 0; y < surface.Height(); ++y)
            p.pixels.insert(p.pixels.end(), surface.Row(y), surface.Row(y) + surface.Width());
        return p;
    }
    int H() const { return session.automaton().cellsHigh; }
    int X(int px) const { return session.view().viewRect.left + px; }
    int Y(int py) const { return session.view().viewRect.top + py; }
    // A plain automaton's grid after `steps` steps from the same first row.
    std::vector<ColorValue> Plain(std::int64_t steps) const {
        Automaton plain;
        plain.SetSize(session.automaton().cellsWide, session.automaton().cellsHigh);
        plain.firstRow = session.automaton().firstRow;
        plain.edges = session.automaton().edges;
        plain.ruleFlags = session.automaton().ruleFlags;
        plain.seedColumn = session.automaton().seedColumn;
        NullProgress quiet;
        plain.ResetGrid(quiet);
        for (std::int64_t k = 0; k < steps; ++k) plain.ComputeNextGeneration(quiet);
        return plain.cells;
    }

    Session session;
    NullProgress progress;
};

// Each step back gives the picture, the mask, the generation and (with
// open edges) the line outside exactly as they were; the history
// holds H steps, and one past them changes nothing.
TEST_F(HistoryTest, StepsBackToExactlyTheEarlierPictures) {
    for (const Edges edges : {Edges::Ring, Edges::Mirror, Edges::Open}) {
        SCOPED_TRACE(EdgesName(edges));
        session.SetEdges(edges);
        session.SetShowMask(true);
        session.Reset(progress);
        EXPECT_FALSE(session.CanStepBack());
        session.Zoom(+1, progress);
        std::vector<Picture> seen{Now()};
        for (int k = 0; k < H() + 40; ++k) {
            session.Step(progress);
            seen.push_back(Now());
        }
        for (int k = 0; k < H(); ++k) {
            ASSERT_TRUE(session.StepBack(progress));
            seen.pop_back();
            ASSERT_TRUE(Now() == seen.back()) << "after " << k + 1 << " steps back";
        }
        EXPECT_FALSE(session.CanStepBack());
        EXPECT_FALSE(session.StepBack(progress));
        EXPECT_TRUE(Now() == seen.back());
        // The line outside came back too: stepping on grows what a plain run grows.
        for (int k = 0; k < 60; ++k) session.Step(progress);
        EXPECT_EQ(session.automaton().cells, Plain(40 + 60));
    }
}

// Step back is an undo of the run, not of the view: zoomed and panned
// since the steps, the view stays where the user has it; only following
// the run moves it, to keep the current row in view.
TEST_F(HistoryTest, StepBackLeavesTheViewWhereTheUserHasIt) {
    session.Zoom(+1, progress);
    for (int k = 0; k < 30; ++k) session.Step(progress);
    session.Zoom(+1, progress);
    session.Zoom(+1, progress);
    session.ShowAt(session.view().zoom, 40, 20, progress);
    const std::int32_t x = session.view().offsetX, y = session.view().offsetY;
    const int zoom = session.view().zoom;
    ASSERT_TRUE(session.StepBack(progress));
    EXPECT_EQ(session.view().zoom, zoom);
    EXPECT_EQ(session.view().offsetX, x);
    EXPECT_EQ(session.view().offsetY, y);
    session.SetFollow(true);
    session.ShowAt(session.view().zoom, session.view().offsetX, 0, progress);
    ASSERT_TRUE(session.StepBack(progress));
    EXPECT_LE(session.view().offsetY, session.automaton().CurrentRow());
    EXPECT_GT(session.view().offsetY + session.view().VisibleRows(), session.automaton().CurrentRow());
}

// A stroke is one step back; a press that painted nothing is none.
TEST_F(HistoryTest, StepsBackOverAPaintStrokeAndAStepTogether) {
    session.Step(progress);
    const Picture stepped = Now();
    session.PressLeft(X(10), Y(1));
    session.MovePointer(X(11), Y(1));
    session.MovePointer(X(12), Y(1));
    session.ReleaseLeft();
    session.PressLeft(X(20), Y(5));  // not the current row: paints nothing
    session.ReleaseLeft();
    const Picture painted = Now();
    EXPECT_NE(painted.cells, stepped.cells);
    session.Step(progress);
    ASSERT_TRUE(session.StepBack(progress));
    EXPECT_TRUE(Now() == painted);
    ASSERT_TRUE(session.StepBack(progress));
    EXPECT_TRUE(Now() == stepped);
    ASSERT_TRUE(session.StepBack(progress));
    EXPECT_EQ(session.automaton().generation, 0);
    EXPECT_FALSE(session.CanStepBack());
}

TEST_F(HistoryTest, AResetOrAResizeClearsTheHistory) {
    session.Step(progress);
    session.Reset(progress);
    EXPECT_FALSE(session.CanStepBack());
    session.Step(progress);
    session.Resize(PictureArea.x, PictureArea.y, PictureArea.width + 50, PictureArea.height);
    EXPECT_FALSE(session.CanStepBack());
}

// Near and far, forward and back, stopped or not: the grid is what a plain
// run's is, the picture whole.
TEST_F(HistoryTest, GoToReachesTheGenerationWithTheLastRowsInTheGrid) {
    const struct {
        Edges edges;
        std::int64_t before, target;
    } cases[] = {
        {Edges::Ring, 0, 5},     {Edges::Ring, 0, 296},   {Edges::Ring, 0, 297},  {Edges::Ring, 3, 5000},
        {Edges::Ring, 700, 100}, {Edges::Dead, 10, 1234}, {Edges::Live, 0, 999},  {Edges::Mirror, 2, 640},
        {Edges::Open, 0, 5000},  {Edges::Open, 300, 301}, {Edges::Open, 400, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(EdgesName(c.edges)) + " " + std::to_string(c.before) + " to " +
                     std::to_string(c.target));
        session.SetEdges(c.edges);
        session.Reset(progress);
        for (std::int64_t k = 0; k < c.before; ++k) session.Advance(progress);
        session.GoTo(c.target, std::stop_token{}, progress);
        EXPECT_EQ(session.automaton().generation, c.target);
        EXPECT_EQ(session.automaton().cells, Plain(c.target));
        session.Step(progress);  // and steps on from there as a plain run
        EXPECT_EQ(session.automaton().cells, Plain(c.target + 1));
    }
}

TEST_F(HistoryTest, AStoppedGoToEndsAScreenfulPastWhereItStopped) {
    std::stop_source stop;
    stop.request_stop();
    session.GoTo(1'000'000, stop.get_token(), progress);
    EXPECT_EQ(session.automaton().generation, H() - 1);
    EXPECT_EQ(session.automaton().cells, Plain(H() - 1));
}

TEST_F(HistoryTest, BrowsingGrowsAScreenfulUnlessTurnedOff) {
    session.Browse(progress);
    EXPECT_EQ(session.automaton().generation, H() - 1);
    EXPECT_EQ(session.automaton().cells, Plain(H() - 1));
    EXPECT_TRUE(session.CanStepBack());
    session.SetGrowWhenBrowsing(false);
    session.Browse(progress);
    EXPECT_EQ(session.automaton().generation, 0);
}

}  // namespace
}  // namespace brindle
