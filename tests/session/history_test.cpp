// Going back a step or a stroke, far ahead to a generation, and rules that
// grow when browsed, on a session alone.
#include <gtest/gtest.h>

#include <bit>
#include <stop_token>
#include <vector>

#include "core/first_row.h"
#include "core/memo_line.h"
#include "core/predecessors.h"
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
        session.settings().SetRule(30);
        session.settings().SetSeed(7);
        session.settings().ChooseFirstRow(FirstRow::Mode::Random);
        session.Reset(progress);
    }
    Picture Now() const {
        const OffscreenSurface& surface = session.view().Surface();
        Picture p{session.automaton().Colours(),
                  {},
                  session.automaton().generation,
                  session.view().offsetX,
                  session.view().offsetY};
        for (int y = 0; y < surface.Height(); ++y)
            p.pixels.insert(p.pixels.end(), surface.Row(y), surface.Row(y) + surface.Width());
        return p;
    }
    int H() const { return session.automaton().cellsHigh; }
    // Grid row `row` as cells: 1 live, 0 dead.
    CellRow RowCells(int row) const {
        CellRow cells(static_cast<std::size_t>(session.automaton().cellsWide));
        for (int x = 0; x < session.automaton().cellsWide; ++x)
            cells[static_cast<std::size_t>(x)] = session.automaton().Cell(x, row) == LiveColor;
        return cells;
    }
    int X(int px) const { return session.view().viewRect.left + px; }
    int Y(int py) const { return session.view().viewRect.top + py; }
    // A plain automaton's grid after `steps` steps from the same first row.
    std::vector<ColorValue> Plain(std::int64_t steps) const {
        Automaton plain;
        plain.SetSize(session.automaton().cellsWide, session.automaton().cellsHigh);
        plain.firstRow = session.automaton().firstRow;
        plain.SetEdges(session.automaton().EdgesKind());
        plain.SetRule(session.automaton().Rule());
        plain.seedColumn = session.automaton().seedColumn;
        NullProgress quiet;
        plain.ResetGrid(quiet);
        for (std::int64_t k = 0; k < steps; ++k) plain.ComputeNextGeneration(quiet);
        return plain.Colours();
    }

    Session session;
    NullProgress progress;
};

bool Undid(const Session::SteppedBack& done) { return done.kind == Session::SteppedBack::Kind::Undone; }

// Each step back gives the picture, the mask, the generation and (with
// open edges) the line outside exactly as they were; the history holds H
// steps; past them the run's own row can be computed again, and on open
// edges the session itself finds no predecessor (on other edges it goes on
// to one: see below).
TEST_F(HistoryTest, StepsBackToExactlyTheEarlierPictures) {
    for (const Edges edges : {Edges::Ring, Edges::Mirror, Edges::Open}) {
        SCOPED_TRACE(EdgesName(edges));
        session.settings().SetEdges(edges);
        session.picture().SetShowMask(true);
        session.Reset(progress);
        EXPECT_EQ(session.CanStepBack(), edges != Edges::Open);
        session.picture().Zoom(+1, progress);
        std::vector<Picture> seen{Now()};
        for (int k = 0; k < H() + 40; ++k) {
            session.Step(progress);
            seen.push_back(Now());
        }
        for (int k = 0; k < H(); ++k) {
            ASSERT_TRUE(Undid(session.StepBack(progress)));
            seen.pop_back();
            ASSERT_TRUE(Now() == seen.back()) << "after " << k + 1 << " steps back";
        }
        EXPECT_TRUE(session.StepsBackByRecomputing());
        if (edges == Edges::Open) {
            EXPECT_EQ(session.StepBack(progress).kind, Session::SteppedBack::Kind::Nothing);
            EXPECT_TRUE(Now() == seen.back());
        }
        // The line outside came back too: stepping on grows what a plain run grows.
        for (int k = 0; k < 60; ++k) session.Step(progress);
        EXPECT_EQ(session.automaton().Colours(), Plain(40 + 60));
    }
}

// Past the history the session's step back takes the predecessor closest
// to the row as the first row of a run of its own, the row below it; its
// recipe draws it, and stepping on gives the row back.
TEST_F(HistoryTest, PastTheHistoryStepsBackToTheClosestPredecessor) {
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Mirror}) {
        SCOPED_TRACE(EdgesName(edges));
        session.settings().SetEdges(edges);
        session.Reset(progress);
        for (int k = 0; k < H() + 5; ++k) session.Step(progress);
        for (int k = 0; k < H(); ++k) ASSERT_TRUE(Undid(session.StepBack(progress)));
        const CellRow made = RowCells(session.automaton().CurrentRow());
        const std::optional<CellRow> closest = Predecessors(30, made, edges).Closest();
        ASSERT_TRUE(closest.has_value());  // a row the rule made
        const Session::SteppedBack done = session.StepBack(progress);
        ASSERT_EQ(done.kind, Session::SteppedBack::Kind::Predecessor);
        EXPECT_EQ(session.automaton().generation, 0);
        EXPECT_EQ(RowCells(session.automaton().CurrentRow()), *closest);
        int changed = 0;
        for (std::size_t x = 0; x < made.size(); ++x) changed += (*closest)[x] != made[x];
        EXPECT_EQ(done.cellsChanged, changed);
        EXPECT_EQ(RowCells(session.automaton().WrapRow(1)), made);
        EXPECT_EQ(RowCells(session.automaton().WrapRow(5)), CellRow(made.size(), 0));
        const Recipe recipe = session.PictureRecipe();
        EXPECT_EQ(recipe.firstRow.mode, FirstRow::Mode::Pattern);
        EXPECT_EQ(FirstRowCells(recipe.firstRow, recipe.width), *closest);
        EXPECT_EQ(session.automaton().firstRow, recipe.firstRow);
        EXPECT_FALSE(session.StepsBackByRecomputing());
        session.Step(progress);
        EXPECT_EQ(RowCells(session.automaton().CurrentRow()), made);
        EXPECT_TRUE(Undid(session.StepBack(progress)));
    }
}

// At generation 0 the predecessor becomes the first generation with the
// row it steps to below it; a Garden of Eden changes nothing.
TEST_F(HistoryTest, AtTheFirstRowAPredecessorTakesItsPlaceAndAGardenOfEdenStays) {
    session.settings().SetRule(51);  // each cell the complement of itself: a row's one predecessor is its complement
    session.Reset(progress);
    const CellRow first = RowCells(0);
    const Session::SteppedBack done = session.StepBack(progress);
    ASSERT_EQ(done.kind, Session::SteppedBack::Kind::Predecessor);
    EXPECT_EQ(done.cellsChanged, session.automaton().cellsWide);
    EXPECT_EQ(session.automaton().generation, 0);
    CellRow complement = first;
    for (auto& cell : complement) cell ^= 1;
    EXPECT_EQ(RowCells(0), complement);
    EXPECT_EQ(RowCells(1), first);
    EXPECT_FALSE(session.CurrentRowIsGarden());

    session.settings().SetRule(0);  // every row steps to the dead row, so nothing to a live cell
    session.settings().ChooseFirstRow(FirstRow::Mode::SingleCell);
    session.Reset(progress);
    EXPECT_TRUE(session.CurrentRowIsGarden());
    const Picture before = Now();
    EXPECT_EQ(session.StepBack(progress).kind, Session::SteppedBack::Kind::GardenOfEden);
    EXPECT_TRUE(Now() == before);
    session.Step(progress);
    EXPECT_FALSE(session.CurrentRowIsGarden());
}

// Step back is an undo of the run, not of the view: zoomed and panned
// since the steps, the view stays where the user has it; only following
// the run moves it, to keep the current row in view.
TEST_F(HistoryTest, StepBackLeavesTheViewWhereTheUserHasIt) {
    session.picture().Zoom(+1, progress);
    for (int k = 0; k < 30; ++k) session.Step(progress);
    session.picture().Zoom(+1, progress);
    session.picture().Zoom(+1, progress);
    session.picture().ShowAt(session.view().zoom, 40, 20, progress);
    const std::int32_t x = session.view().offsetX, y = session.view().offsetY;
    const int zoom = session.view().zoom;
    ASSERT_TRUE(Undid(session.StepBack(progress)));
    EXPECT_EQ(session.view().zoom, zoom);
    EXPECT_EQ(session.view().offsetX, x);
    EXPECT_EQ(session.view().offsetY, y);
    session.settings().SetFollow(true);
    session.picture().ShowAt(session.view().zoom, session.view().offsetX, 0, progress);
    ASSERT_TRUE(Undid(session.StepBack(progress)));
    EXPECT_LE(session.view().offsetY, session.automaton().CurrentRow());
    EXPECT_GT(session.view().offsetY + session.view().VisibleRows(), session.automaton().CurrentRow());
}

// A stroke is one step back; a press that painted nothing is none.
TEST_F(HistoryTest, StepsBackOverAPaintStrokeAndAStepTogether) {
    session.Step(progress);
    const Picture stepped = Now();
    session.picture().PressLeft(X(10), Y(1));
    session.picture().MovePointer(X(11), Y(1));
    session.picture().MovePointer(X(12), Y(1));
    session.picture().ReleaseLeft();
    session.picture().PressLeft(X(20), Y(5));  // not the current row: paints nothing
    session.picture().ReleaseLeft();
    const Picture painted = Now();
    EXPECT_NE(painted.cells, stepped.cells);
    session.Step(progress);
    ASSERT_TRUE(Undid(session.StepBack(progress)));
    EXPECT_TRUE(Now() == painted);
    ASSERT_TRUE(Undid(session.StepBack(progress)));
    EXPECT_TRUE(Now() == stepped);
    ASSERT_TRUE(Undid(session.StepBack(progress)));
    EXPECT_EQ(session.automaton().generation, 0);
    EXPECT_NE(session.StepBack(progress).kind, Session::SteppedBack::Kind::Undone);
}

// On open edges nothing lies past the history, so CanStepBack tells
// whether it holds anything.
TEST_F(HistoryTest, AResetOrAResizeClearsTheHistory) {
    session.settings().SetEdges(Edges::Open);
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
        session.settings().SetEdges(c.edges);
        session.Reset(progress);
        for (std::int64_t k = 0; k < c.before; ++k) session.Advance(progress);
        session.GoTo(c.target, std::stop_token{}, progress);
        EXPECT_EQ(session.automaton().generation, c.target);
        EXPECT_EQ(session.automaton().Colours(), Plain(c.target));
        // and steps on from there as a plain run, open edges' outside too
        for (int k = 0; k < 40; ++k) session.Step(progress);
        EXPECT_EQ(session.automaton().Colours(), Plain(c.target + 40));
    }
}

// A far jump keeps the last H-1 steps of the screenful it grows, as a run
// does: each step back gives the plain run's grid, open edges' outside too.
TEST_F(HistoryTest, AFarJumpStepsBackThroughItsScreenfulAsARunDoes) {
    const struct {
        Edges edges;
        std::int64_t target;
    } cases[] = {{Edges::Ring, 5000}, {Edges::Dead, 1234}, {Edges::Open, 5000}, {Edges::Ring, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(EdgesName(c.edges)) + " to " + std::to_string(c.target));
        session.settings().SetEdges(c.edges);
        session.Reset(progress);
        session.GoTo(c.target, std::stop_token{}, progress);
        for (int k = 1; k < H(); ++k) ASSERT_TRUE(Undid(session.StepBack(progress))) << k;
        EXPECT_EQ(session.automaton().generation, c.target - (H() - 1));
        EXPECT_EQ(session.automaton().Colours(), Plain(c.target - (H() - 1)));
        EXPECT_TRUE(session.StepsBackByRecomputing());
        for (int k = 0; k < 40; ++k) session.Step(progress);
        EXPECT_EQ(session.automaton().Colours(), Plain(c.target - (H() - 1) + 40));
    }
}

// Far out on open edges the line is kept only every few steps, within
// twice the picture's own memory, and stepped on again from the nearest
// kept one: each step back gives the picture as it was, and the steps
// after the last one the grid the run had, the line outside exact.
TEST_F(HistoryTest, AFarOpenRunStepsBackThroughLinesItDidNotKeep) {
    session.settings().SetEdges(Edges::Open);
    session.Reset(progress);
    session.GoTo(100'000, std::stop_token{}, progress);
    std::vector<Picture> seen{Now()};
    for (int k = 0; k < H() + 100; ++k) {
        session.Step(progress);
        seen.push_back(Now());
    }
    const OffscreenSurface& surface = session.view().Surface();
    const std::size_t picture =
        (session.automaton().Colours().size() + 2 * static_cast<std::size_t>(surface.Width() * surface.Height())) *
        sizeof(ColorValue);
    EXPECT_LE(session.HistoryBytes(), 2 * picture);
    // Back to where steps kept no line (most are), and on from there; then
    // back as far as the history goes, and on.
    for (const std::size_t backs : {std::size_t{67}, seen.size()}) {
        SCOPED_TRACE(backs);
        std::size_t at = seen.size() - 1;
        while (seen.size() - 1 - at < backs && Undid(session.StepBack(progress)))
            ASSERT_TRUE(Now() == seen[--at]) << "after " << seen.size() - 1 - at << " steps back";
        EXPECT_LE(at, seen.size() - 1 - std::min(backs, static_cast<std::size_t>(H() / 2)));
        for (std::size_t k = 1; k <= 60; ++k) {
            session.Step(progress);
            ASSERT_EQ(session.automaton().Colours(), seen[at + k].cells) << k << " steps on";
        }
        while (session.automaton().generation < seen.back().generation) session.Step(progress);
    }
    // Cells painted at the row's end, and steps on: those after the first
    // step on from the painted row.
    const std::vector<ColorValue> before = session.automaton().Colours();
    const int row = Y(session.automaton().CurrentRow() - session.view().offsetY);
    session.picture().PressLeft(X(0), row);  // the end cells: the outside reads them
    for (int x = 1; x < 40; ++x) session.picture().MovePointer(X(x), row);
    session.picture().ReleaseLeft();
    std::vector<std::vector<ColorValue>> painted{session.automaton().Colours()};
    ASSERT_NE(painted[0], before);
    for (int k = 0; k < 43; ++k) {
        session.Step(progress);
        painted.push_back(session.automaton().Colours());
    }
    for (int k = 0; k < 42; ++k) ASSERT_TRUE(Undid(session.StepBack(progress)));
    for (std::size_t k = 2; k < painted.size(); ++k) {
        session.Step(progress);
        ASSERT_EQ(session.automaton().Colours(), painted[k]) << k << " steps after painting";
    }
}

// Far out on open edges a pattern that repeats is taken by the memo: Go to
// 2^40 lands on the unbounded line's rows, and the steps after, past the
// cells the landing kept and back again, stay the unbounded line's.
TEST_F(HistoryTest, AFarOpenJumpOfARegularPatternLandsAndStepsOnExactly) {
    session.settings().SetRule(90);
    session.settings().SetEdges(Edges::Open);
    session.settings().ChooseFirstRow(FirstRow::Mode::SingleCell);
    session.Reset(progress);
    const int width = session.automaton().cellsWide;
    const BitRing first = session.automaton().PackedRow();
    const auto expectTheUnboundedRow = [&](const char* when) {
        MemoLine truth(90);
        truth.SetLine(first);
        const std::int64_t generation = session.automaton().generation;
        ASSERT_EQ(truth.Advance(generation), generation);
        std::vector<std::uint64_t> row((static_cast<std::size_t>(width) + 63) / 64);
        truth.Cells(0, width, row.data());
        ASSERT_EQ(session.automaton().PackedRow().Words(), row) << when << " at " << generation;
        EXPECT_EQ(session.Findings().wholeLine, std::optional(truth.Measures())) << when << " at " << generation;
    };
    const std::int64_t target = std::int64_t{1} << 40;
    ASSERT_LE(Session::GoToBytes(Edges::Open, width, 0, target, false, &first), MemoLine::StoreBytesFromEnvironment());
    session.GoTo(target, std::stop_token{}, progress);
    ASSERT_EQ(session.automaton().generation, target);
    expectTheUnboundedRow("landed");
    // The jump landed 2(H-1) short of the target, the line's look-ahead
    // the memo's reach: the memo goes on when half of it is left. Ten
    // steps past that, twenty back.
    const std::int64_t goesOn = target - 2 * (H() - 1) + FarLine::DefaultReach / 2;
    while (session.automaton().generation < goesOn + 10) {
        session.Step(progress);
        if (session.automaton().generation % 4096 == 0) expectTheUnboundedRow("stepped on");
    }
    for (int k = 0; k < 20; ++k) ASSERT_TRUE(Undid(session.StepBack(progress)));
    expectTheUnboundedRow("stepped back");
    for (std::int64_t k = 1; k <= FarLine::DefaultReach / 2 + 100; ++k) session.Step(progress);
    expectTheUnboundedRow("stepped on again");
    session.GoTo(session.automaton().generation + (std::int64_t{1} << 30), std::stop_token{}, progress);
    expectTheUnboundedRow("gone on from there");
}

// A cell flipped after such a jump: the flipped run's line is given cells
// from the run's memo as the run's is, and its difference from the run
// stays the unbounded lines' however far the steps go (rule 110, whose
// background from afar meets what the flip made).
TEST_F(HistoryTest, AFlipAfterAFarOpenJumpKeepsTheUnboundedDifference) {
    session.settings().SetRule(110);
    session.settings().SetEdges(Edges::Open);
    session.settings().ChooseFirstRow(FirstRow::Mode::SingleCell);
    session.Reset(progress);
    const int width = session.automaton().cellsWide;
    const std::int64_t target = std::int64_t{1} << 40;
    MemoLine run(110);
    run.SetLine(session.automaton().PackedRow());
    session.GoTo(target, std::stop_token{}, progress);
    ASSERT_EQ(session.automaton().generation, target);
    session.SetFlip(7);
    ASSERT_EQ(run.Advance(target), target);
    MemoLine flipped = run;
    const std::uint64_t cell = run.Cell(7) ? 0 : 1;
    flipped.SetCells(7, 1, &cell);
    std::int64_t at = target;
    for (std::int64_t k = 1; k <= 2 * FarLine::DefaultReach; ++k) {
        session.Step(progress);
        if (k % 8192 != 0) continue;
        const std::int64_t steps = session.automaton().generation - at;
        ASSERT_EQ(run.Advance(steps), steps);
        ASSERT_EQ(flipped.Advance(steps), steps);
        at += steps;
        std::vector<std::uint64_t> a((static_cast<std::size_t>(width) + 63) / 64), b(a.size());
        run.Cells(0, width, a.data());
        flipped.Cells(0, width, b.data());
        int differ = 0;
        for (std::size_t w = 0; w < a.size(); ++w) differ += std::popcount(a[w] ^ b[w]);
        ASSERT_EQ(session.measures().Difference(), differ) << "at " << at;
    }
}

// The first step after a jump on open edges makes the cells the jump left
// out, a part at a time: a stop between parts leaves the step untaken and
// the line exact, and the next step makes the rest (difference on too).
TEST_F(HistoryTest, TheCellsAnOpenJumpLeftOutAreMadeInPartsThatAStopEnds) {
    // Asks to stop once the making has reported its progress `parts` times.
    class StopAfter final : public ProgressSink {
    public:
        StopAfter(std::stop_source& stop, int parts) : stop_(stop), parts_(parts) {}
        void SetRange(std::int32_t, std::int32_t) override {}
        void SetPosition(std::int32_t) override {
            if (--parts_ == 0) stop_.request_stop();
        }

    private:
        std::stop_source& stop_;
        int parts_;
    };
    session.settings().SetEdges(Edges::Open);
    session.Reset(progress);
    session.SetFlip(20);
    const std::int64_t target = 20000;
    session.GoTo(target, std::stop_token{}, progress);
    const std::int64_t owed = session.automaton().OpenLineOutsideOwed(false);
    ASSERT_GT(owed, 64 * 3);  // the step after the jump makes them
    EXPECT_GT(session.measures().FlippedOutsideOwed(false), 0);

    std::stop_source stop;
    StopAfter stopsSoon(stop, 3);
    EXPECT_FALSE(session.MakeDeferredOutside(false, stop.get_token(), stopsSoon));
    const std::int64_t left = session.automaton().OpenLineOutsideOwed(false);
    EXPECT_LT(left, owed);
    EXPECT_GT(left, 0);
    EXPECT_EQ(session.automaton().generation, target);

    EXPECT_TRUE(session.MakeDeferredOutside(false, std::stop_token{}, progress));
    EXPECT_EQ(session.automaton().OpenLineOutsideOwed(true), 0);
    EXPECT_EQ(session.measures().FlippedOutsideOwed(true), 0);
    for (int k = 0; k < 40; ++k) session.Step(progress);
    EXPECT_EQ(session.automaton().Colours(), Plain(target + 40));
}

TEST_F(HistoryTest, AStoppedGoToEndsTwoScreenfulsPastWhereItStopped) {
    std::stop_source stop;
    stop.request_stop();
    session.GoTo(1'000'000, stop.get_token(), progress);
    EXPECT_EQ(session.automaton().generation, 2 * (H() - 1));
    EXPECT_EQ(session.automaton().Colours(), Plain(2 * (H() - 1)));
}

TEST_F(HistoryTest, BrowsingGrowsAScreenfulUnlessTurnedOff) {
    session.Browse(progress);
    EXPECT_EQ(session.automaton().generation, H() - 1);
    EXPECT_EQ(session.automaton().Colours(), Plain(H() - 1));
    EXPECT_TRUE(session.CanStepBack());
    session.settings().SetGrowWhenBrowsing(false);
    session.Browse(progress);
    EXPECT_EQ(session.automaton().generation, 0);
}

}  // namespace
}  // namespace brindle
