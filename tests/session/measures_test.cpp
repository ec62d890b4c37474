// What a session measures of its run: the points the measures panel plots,
// the difference from a run with one first-row cell flipped, and the
// cycle, each against the core's own engines.
#include "core/measures.h"

#include <gtest/gtest.h>

#include <stop_token>

#include "core/recipe.h"
#include "core/rule_facts.h"
#include "session/session.h"
#include "session/status_text.h"

namespace brindle {
namespace {

class MeasuresTest : public ::testing::Test {
protected:
    // A ring `width` cells wide: the picture area is 5 pixels larger.
    void Start(int width, int rule, Edges edges) {
        session.Resize(0, 0, width + 5, 60);
        session.settings().SetRule(rule);
        session.settings().SetEdges(edges);
        session.settings().SetSeed(11);
        session.settings().ChooseFirstRow(FirstRow::Mode::Random);
        session.Reset(progress);
    }
    BitRing FirstRing(std::optional<int> flip = std::nullopt) const {
        BitRing ring(session.automaton().cellsWide, session.automaton().EdgesKind());
        std::vector<std::uint8_t> cells = FirstRowCells(session.automaton().firstRow, session.automaton().cellsWide);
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
        session.TakePoints();
        session.SetFlip(9);  // measures the first row again, with its difference
        BitRing run = FirstRing(), flipped = FirstRing(9);
        run.LookAhead(-1);
        for (int k = 0; k < 80; ++k) session.Advance(progress);
        const std::vector<MeasurePoint> points = session.TakePoints();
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
        // The picture's difference cells are those of the newest row too:
        // `flipped` has gone one step past it.
        BitRing newestFlipped = FirstRing(9);
        for (int k = 0; k < 80; ++k) newestFlipped.Step(110);
        const int row = session.automaton().CurrentRow();
        for (int x = 0; x < 70; ++x)
            EXPECT_EQ(session.measures().Differs(x, row),
                      (session.automaton().Cell(x, row) == LiveColor) != newestFlipped.Cell(x))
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
        while (!session.measures().FoundCycle() && session.automaton().generation < 1'000'000)
            session.Advance(progress);
        EXPECT_EQ(session.measures().FoundCycle(), expected);
    }
    Start(20, 4, Edges::Ring);
    session.Advance(progress);
    session.settings().SetRule(51);  // each step the complement: period 2 from here
    for (int k = 0; k < 10; ++k) session.Advance(progress);
    ASSERT_TRUE(session.measures().FoundCycle());
    EXPECT_EQ(session.measures().FoundCycle()->period, 2);
    EXPECT_EQ(session.measures().FoundCycle()->transient, 1);
}

// From a reset, the first ExactPoints generations are handed on as points
// and every generation as folds, consecutive and agreeing with the points;
// the next reset hands on points again.
TEST_F(MeasuresTest, PointsAsFarAsTheExportKeepsThemAndFoldsOfEveryGeneration) {
    Start(20, 30, Edges::Ring);
    std::vector<MeasurePoint> points = session.TakePoints();
    std::vector<MeasureFold> folds;
    session.TakeFoldsInto(folds);
    constexpr std::int64_t Last = MeasureTrack::ExactPoints + 1000;
    while (session.automaton().generation < Last) {
        session.Advance(progress);
        if (session.automaton().generation % 100'000 == 0 || session.automaton().generation == Last) {
            session.TakePointsInto(points);
            session.TakeFoldsInto(folds);
        }
    }
    ASSERT_EQ(points.size(), static_cast<std::size_t>(MeasureTrack::ExactPoints));
    for (std::size_t k = 0; k < points.size(); ++k) ASSERT_EQ(points[k].generation, static_cast<std::int64_t>(k));
    ASSERT_FALSE(folds.empty());
    EXPECT_EQ(folds.front().first, 0);
    EXPECT_EQ(folds.back().last.generation, Last);
    std::size_t next = 0;
    for (std::size_t f = 0; f < folds.size(); ++f) {
        const MeasureFold& fold = folds[f];
        if (f > 0) {
            ASSERT_EQ(fold.first, folds[f - 1].last.generation + 1);
        }
        if (fold.last.generation >= MeasureTrack::ExactPoints) continue;
        double lowest = 2, highest = -1;
        for (; next < points.size() && points[next].generation <= fold.last.generation; ++next) {
            lowest = std::min(lowest, points[next].density);
            highest = std::max(highest, points[next].density);
        }
        ASSERT_EQ(fold.density.lowest.value, lowest);
        ASSERT_EQ(fold.density.highest.value, highest);
        ASSERT_EQ(fold.last.live, points[next - 1].live);
    }
    session.Reset(progress);
    session.Advance(progress);
    EXPECT_EQ(session.TakePoints().size(), 2u) << "generations 0 and 1";
}

// A step back along the run keeps the cycle found, the status line saying
// how many steps ahead it is; back past where the search began (the rule
// changed there) the cycle is sought afresh.
TEST_F(MeasuresTest, AStepBackKeepsTheCycleAndCountsTheStepsToIt) {
    Start(20, 62, Edges::Ring);
    const auto expected = FindCycle(FirstRing(), 62, 1000);
    ASSERT_TRUE(expected);
    ASSERT_GT(expected->transient, 5);
    while (!session.measures().FoundCycle()) session.Advance(progress);
    while (session.automaton().generation > expected->transient - 5)
        ASSERT_EQ(session.StepBack(progress).kind, Session::SteppedBack::Kind::Undone);
    EXPECT_EQ(session.measures().FoundCycle(), expected);
    EXPECT_EQ(session.measures().StepsToCycle(), 5);
    EXPECT_EQ(MeasuresText(session.Findings(), std::nullopt),
              "\ncycle: period " + std::to_string(expected->period) + " from generation " +
                  std::to_string(expected->transient) + ", 5 steps ahead.");
    for (int k = 0; k < 4; ++k) session.Advance(progress);
    EXPECT_EQ(session.measures().StepsToCycle(), 1);
    session.Advance(progress);
    EXPECT_EQ(session.measures().StepsToCycle(), 0);
    EXPECT_EQ(session.measures().FoundCycle(), expected);

    const std::int64_t changed = session.automaton().generation;
    session.settings().SetRule(51);  // each step the complement: period 2 from here
    for (int k = 0; k < 4; ++k) session.Advance(progress);
    ASSERT_EQ(session.measures().FoundCycle(), (Cycle{changed, 2}));
    while (session.automaton().generation >= changed)
        ASSERT_EQ(session.StepBack(progress).kind, Session::SteppedBack::Kind::Undone);
    EXPECT_FALSE(session.measures().FoundCycle()) << "found under the rule after this row";
}

// Whatever changes the grid, the newest point measures the row the grid
// holds, and the cycle is searched from the last change: painted cells
// (live and in another colour), a step back, another rule.
TEST_F(MeasuresTest, PointsAndCyclesFollowEveryChangeOfTheRow) {
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Mirror}) {
        SCOPED_TRACE(EdgesName(edges));
        Start(21, 90, edges);
        const auto newestIsTheGrids = [&](const char* after) {
            const std::vector<MeasurePoint> points = session.TakePoints();
            ASSERT_FALSE(points.empty()) << after;
            const RowMeasures grid = MeasureRow(session.automaton().PackedRow());
            EXPECT_EQ(points.back().live, grid.live) << after;
            EXPECT_DOUBLE_EQ(points.back().entropy, grid.entropy) << after;
        };
        const auto paint = [&](int x, PaintColor color) {
            session.picture().SetPaintColor(color);
            const int row = session.automaton().CurrentRow();
            session.picture().PressLeft(session.view().viewRect.left + x, session.view().viewRect.top + row);
            session.picture().ReleaseLeft();
        };
        for (int k = 0; k < 5; ++k) session.Advance(progress);
        paint(3, {0, 0, 0});
        newestIsTheGrids("a live cell painted");
        session.Advance(progress);
        newestIsTheGrids("a step after painting");
        paint(4, {255, 0, 0});
        session.Advance(progress);
        session.Advance(progress);
        newestIsTheGrids("steps after a red cell");
        ASSERT_EQ(session.StepBack(progress).kind, Session::SteppedBack::Kind::Undone);
        session.Advance(progress);
        newestIsTheGrids("a step after stepping back");
        const std::int64_t from = session.automaton().generation;
        const auto expected = FindCycle(session.automaton().PackedRow(), 30, 100'000);
        ASSERT_TRUE(expected);
        session.settings().SetRule(30);
        session.Advance(progress);
        newestIsTheGrids("a step under another rule");
        while (!session.measures().FoundCycle() && session.automaton().generation < from + 100'000)
            session.Advance(progress);
        EXPECT_EQ(session.measures().FoundCycle(), (Cycle{from + expected->transient, expected->period}));
    }
}

// A far jump goes on seeking the cycle: found within the jump, it is the
// one a plain search finds from the first row, also under a rule chosen
// just before the jump.
TEST_F(MeasuresTest, AFarJumpFindsTheCycleOnTheWay) {
    for (const int rule : {4, 90, 30}) {
        SCOPED_TRACE(rule);
        Start(20, 110, Edges::Ring);
        session.settings().SetRule(rule);
        const auto expected = FindCycle(FirstRing(), rule, 1'000'000);
        ASSERT_TRUE(expected);
        // Far enough for the search, which may see up to twice the run to its cycle.
        session.GoTo(4 * (expected->transient + expected->period) + 1000, std::stop_token{}, progress);
        EXPECT_EQ(session.measures().FoundCycle(), expected);
    }
}

TEST_F(MeasuresTest, OpenEdgesSeekNoCycle) {
    Start(20, 4, Edges::Open);
    for (int k = 0; k < 50; ++k) session.Advance(progress);
    EXPECT_FALSE(session.measures().FoundCycle());
}

// A far jump measures the generations it steps as packed rows too, and
// steps the flipped run beside them: every generation is measured once,
// the same as a plain run's, and the picture's newest rows differ where the
// plain runs do. Open edges make the line outside the jump left out when
// the steps after it need it: those go on as the plain runs do.
TEST_F(MeasuresTest, AFarJumpMeasuresEveryGenerationItPasses) {
    for (const Edges edges : {Edges::Ring, Edges::Open}) {
        SCOPED_TRACE(EdgesName(edges));
        Start(70, 30, edges);
        session.SetFlip(9);
        session.TakePoints();
        session.GoTo(1000, std::stop_token{}, progress);
        for (int k = 0; k < 400; ++k) session.Advance(progress);
        const std::vector<MeasurePoint> points = session.TakePoints();
        ASSERT_EQ(points.size(), 1400u);
        BitRing run = FirstRing(), flipped = FirstRing(9);
        for (std::int64_t g = 1; g <= 1400; ++g) {
            run.Step(30);
            flipped.Step(30);
            const MeasurePoint& p = points[static_cast<std::size_t>(g - 1)];
            ASSERT_EQ(p.generation, g);
            EXPECT_EQ(p.live, MeasureRow(run).live) << g;
            EXPECT_DOUBLE_EQ(p.entropy, MeasureRow(run).entropy) << g;
            EXPECT_EQ(p.difference, CountDifferences(run.Words(), flipped.Words())) << g;
        }
        EXPECT_EQ(session.measures().Difference(), CountDifferences(run.Words(), flipped.Words()));
        const int row = session.automaton().CurrentRow();
        for (int x = 0; x < 70; ++x) EXPECT_EQ(session.measures().Differs(x, row), run.Cell(x) != flipped.Cell(x)) << x;
        session.SetFlip(std::nullopt);
    }
}

// A jump past the generations it measures leaves a gap, and the two
// screenfuls the grid steps after it are measured again, up to the
// generation asked.
// (Rule 30 on 70 cells does not repeat within the jump.)
TEST_F(MeasuresTest, AJumpPastWhatItMeasuresStillMeasuresThePicturesRows) {
    Start(70, 30, Edges::Ring);
    session.TakePoints();
    std::vector<MeasureFold> folds;
    session.TakeFoldsInto(folds);
    folds.clear();
    const std::int64_t target = MeasureTrack::MeasuredJumpGenerations + 500;
    session.GoTo(target, std::stop_token{}, progress);
    const std::vector<MeasurePoint> points = session.TakePoints();
    session.TakeFoldsInto(folds);
    const std::int64_t rows = session.automaton().cellsHigh;
    const std::int64_t grown = 2 * (rows - 1);
    // The points end where the export's room does, generation 0's taken
    // before the jump; the folds go on past them.
    ASSERT_EQ(points.size(), static_cast<std::size_t>(MeasureTrack::ExactPoints - 1));
    EXPECT_EQ(points.back().generation, MeasureTrack::MeasuredJumpGenerations - 1);
    std::vector<std::pair<std::int64_t, std::int64_t>> stretches;  // of consecutive generations folded
    for (const MeasureFold& fold : folds) {
        if (stretches.empty() || fold.first != stretches.back().second + 1)
            stretches.emplace_back(fold.first, fold.last.generation);
        else
            stretches.back().second = fold.last.generation;
    }
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
        {1, MeasureTrack::MeasuredJumpGenerations - 1}, {target + 1 - grown, target}};
    EXPECT_EQ(stretches, expected);
}

// A recipe's flip at a generation a far jump passes, in its packed steps
// or in the screenfuls grown after them, is made there, exactly: the
// difference at the end is that of two plain runs flipped there (rule 110
// on 37 cells, seed 11, to generation 2000; a flip made a generation late
// gives another count).
TEST_F(MeasuresTest, AFlipInsideAFarJumpIsMadeAtItsGeneration) {
    // One cell, several, and cells drawn from the seed: each made alike.
    const FirstRow seeded{FirstRow::Mode::Random, 50, 11, ""};
    const struct {
        const char* cells;
        std::vector<int> columns;
    } flips[] = {{"3", {3}}, {"20,3,36", {3, 20, 36}}, {"random:4", FlipColumns(FlipAt{{}, 4, 0}, 37, seeded)}};
    for (const Edges edges : {Edges::Ring, Edges::Open}) {
        for (const auto& flip : flips)
            for (const std::int64_t at : {0, 1, 500, 1500, 1999}) {
                const std::string text = std::string(flip.cells) + "@" + std::to_string(at);
                SCOPED_TRACE(std::string(EdgesName(edges)) + " flip=" + text);
                Start(37, 110, edges);
                const auto recipe = ParseRecipe("rule=110 start=random seed=11 edges=" + std::string(EdgesName(edges)) +
                                                " flip=" + text);
                session.TakeRecipe(std::get<Recipe>(recipe));
                session.Reset(progress);
                session.GoTo(2000, std::stop_token{}, progress);
                BitRing run = FirstRing(), flipped = FirstRing();
                run.LookAhead(-1);
                flipped.LookAhead(-1);
                for (std::int64_t g = 0; g < 2000; ++g) {
                    if (g == at)
                        for (const int column : flip.columns) flipped.SetCell(column, !flipped.Cell(column));
                    run.Step(110);
                    flipped.Step(110);
                }
                EXPECT_EQ(session.measures().Difference(), CountDifferences(run.Words(), flipped.Words()));
                EXPECT_EQ(FlipText(*session.PictureRecipe().flip), FlipText(*std::get<Recipe>(recipe).flip));
            }
    }
}

// Random flip cells are drawn from the seed of the run they flip: a recipe
// without a seed draws a fresh one at the reset, and the cells with it.
TEST_F(MeasuresTest, RandomFlipCellsFollowTheRunsOwnSeed) {
    Start(37, 110, Edges::Ring);
    session.TakeRecipe(std::get<Recipe>(ParseRecipe("rule=110 start=random flip=random:4")));
    for (int reset = 0; reset < 3; ++reset) {
        session.Reset(progress);
        const FirstRow& first = session.automaton().firstRow;
        BitRing flipped = FirstRing();
        for (const int column : FlipColumns(FlipAt{{}, 4, 0}, 37, first))
            flipped.SetCell(column, !flipped.Cell(column));
        EXPECT_EQ(session.measures().Difference(), CountDifferences(FirstRing().Words(), flipped.Words()))
            << first.seed;
        std::vector<int> differing;
        for (int x = 0; x < 37; ++x)
            if (session.measures().Differs(x, 0)) differing.push_back(x);
        EXPECT_EQ(differing, FlipColumns(FlipAt{{}, 4, 0}, 37, first)) << first.seed;
    }
}

// Ctrl, Shift and a click adds the column under the pointer to the flip,
// made anew from the current row; a second click there takes it out again,
// and the last one taken out ends the difference.
TEST_F(MeasuresTest, AddingColumnsToTheFlipFlipsThemAllFromNow) {
    Start(37, 110, Edges::Ring);
    for (int k = 0; k < 5; ++k) session.Advance(progress);
    const Rect view = session.view().viewRect;
    const auto click = [&](int column) { session.SetFlipAtPointer(view.left + column, view.top, true); };
    click(3);
    click(20);
    ASSERT_TRUE(session.measures().Flip());
    EXPECT_EQ(*session.measures().Flip(), (FlipAt{{3, 20}, 0, 5}));
    BitRing run = FirstRing(), flipped = FirstRing();
    for (int k = 0; k < 5; ++k) run.Step(110);
    flipped = run;
    flipped.SetCell(3, !flipped.Cell(3));
    flipped.SetCell(20, !flipped.Cell(20));
    for (int k = 0; k < 9; ++k) {
        session.Advance(progress);
        run.Step(110);
        flipped.Step(110);
    }
    EXPECT_EQ(session.measures().Difference(), CountDifferences(run.Words(), flipped.Words()));
    click(20);
    EXPECT_EQ(*session.measures().Flip(), (FlipAt{{3}, 0, 14}));
    click(3);
    EXPECT_FALSE(session.measures().Flip());
}

// Once the run and its flipped twin both repeat, a jump crosses their
// periods at once and lands where the plain runs are, as the core's cycles
// of each say: rule 110 on 37 cells, flipped at generation 5, to 2^40
// (the run repeats every 555 generations, the flipped one every 7).
TEST_F(MeasuresTest, AFarJumpCrossesThePeriodsOfBothRuns) {
    Start(37, 110, Edges::Ring);
    for (int k = 0; k < 5; ++k) session.Advance(progress);
    session.SetFlip(3);  // made at generation 5
    const std::int64_t target = Session::MaxGeneration;
    session.GoTo(target, std::stop_token{}, progress);
    ASSERT_EQ(session.automaton().generation, target);

    // Each run to its row at the target by its own cycle, then plainly.
    const auto landed = [](BitRing ring, std::int64_t from, std::int64_t to) {
        const auto cycle = FindCycle(ring, 110, 10'000'000);
        EXPECT_TRUE(cycle);
        const std::int64_t steps = to - from;
        const std::int64_t plain =
            steps < cycle->transient ? steps : cycle->transient + (steps - cycle->transient) % cycle->period;
        for (std::int64_t k = 0; k < plain; ++k) ring.Step(110);
        return ring;
    };
    BitRing atFlip = FirstRing();
    for (int k = 0; k < 5; ++k) atFlip.Step(110);
    BitRing flippedAtFlip = atFlip;
    flippedAtFlip.SetCell(3, !flippedAtFlip.Cell(3));
    const BitRing run = landed(FirstRing(), 0, target);
    const BitRing flipped = landed(flippedAtFlip, 5, target);
    const int row = session.automaton().CurrentRow();
    for (int x = 0; x < 37; ++x) {
        EXPECT_EQ(session.automaton().Cell(x, row) == LiveColor, run.Cell(x)) << x;
        EXPECT_EQ(session.measures().Differs(x, row), run.Cell(x) != flipped.Cell(x)) << x;
    }
    EXPECT_EQ(session.measures().Difference(), CountDifferences(run.Words(), flipped.Words()));
}

// A cycle is reported at the very generation that closes it, T + P, when
// that lies within the fingerprinted rows: rule 90 from one cell on the
// 372-cell ring repeats row 2 at generation 4094.
TEST_F(MeasuresTest, ACycleIsReportedAtTheGenerationThatClosesIt) {
    const struct {
        int rule, width;
        Cycle cycle;
    } cases[] = {{90, 372, {2, 4092}}, {0, 372, {1, 1}}, {110, 40, {0, 0}}, {30, 20, {0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rule) + " on " + std::to_string(c.width));
        session.Resize(0, 0, c.width + 5, 30);
        session.settings().SetRule(c.rule);
        session.settings().ChooseFirstRow(FirstRow::Mode::SingleCell);
        session.Reset(progress);
        BitRing first(c.width);
        first.SetWords(session.automaton().PackedRow().Words());
        const auto expected = c.cycle.period != 0 ? std::optional(c.cycle) : FindCycle(first, c.rule, 1'000'000);
        ASSERT_TRUE(expected);
        while (!session.measures().FoundCycle()) {
            ASSERT_LT(session.automaton().generation, expected->transient + expected->period);
            session.Advance(progress);
        }
        EXPECT_EQ(session.measures().FoundCycle(), expected);
        EXPECT_EQ(session.automaton().generation, expected->transient + expected->period);
    }
}

// Painted cells start the cycle's search again from the painted row; a
// flip, its removal, the measures being taken or nothing at all leave the
// cycle found as it is.
TEST_F(MeasuresTest, OnlyAChangeOfTheRunRestartsTheCycleSearch) {
    Start(20, 0, Edges::Ring);
    session.settings().ChooseFirstRow(FirstRow::Mode::SingleCell);
    session.Reset(progress);
    session.Advance(progress);
    session.Advance(progress);
    const std::optional<Cycle> found = session.measures().FoundCycle();
    ASSERT_EQ(found, (Cycle{1, 1}));
    session.SetFlip(3);
    session.TakePoints();
    session.SetFlip(std::nullopt);
    EXPECT_EQ(session.measures().FoundCycle(), found);
    session.picture().SetPaintColor({0, 0, 0});
    session.picture().PressLeft(session.view().viewRect.left + 5,
                                session.view().viewRect.top + session.automaton().CurrentRow());
    session.picture().ReleaseLeft();
    EXPECT_FALSE(session.measures().FoundCycle());
    session.Advance(progress);
    EXPECT_FALSE(session.measures().FoundCycle());
    session.Advance(progress);
    EXPECT_EQ(session.measures().FoundCycle(), (Cycle{3, 1})) << "sought from the painted row";
}

// A rule edited without a step leaves nothing found under the old rule on
// show: the cycle and the difference are found again by the next step.
TEST_F(MeasuresTest, AnEditedRuleForgetsWhatTheOldRuleFound) {
    Start(20, 0, Edges::Ring);
    session.SetFlip(4);
    session.Advance(progress);
    session.Advance(progress);
    ASSERT_TRUE(session.measures().FoundCycle());
    ASSERT_TRUE(session.measures().Difference());
    session.settings().SetRule(0);
    EXPECT_TRUE(session.measures().FoundCycle()) << "the same rule is no edit";
    ControlReading typed;
    typed.ruleNumber = 90;
    session.settings().Read(typed);
    session.settings().ApplyRuleNumber();
    EXPECT_FALSE(session.measures().FoundCycle());
    EXPECT_FALSE(session.measures().Difference());
    session.Advance(progress);
    EXPECT_TRUE(session.measures().Difference());
}

// A flip asked for at generation G flips the row of generation G, and the
// flipped run steps beside the run under whatever rule the run steps with:
// rule 204 for ten steps, then 90, the flip turned on before the change,
// after it, or at the first row. Stepping back takes the flipped run back
// with the grid, to a difference of 0 before G (the runs are the same there),
// and stepping on again makes the flip again at G.
TEST_F(MeasuresTest, AFlipIsMadeWhereAndWhenItIsAsked) {
    for (const std::int64_t at : {0, 5, 10, 15}) {
        SCOPED_TRACE("flip at " + std::to_string(at));
        session.SetFlip(std::nullopt);
        Start(41, 204, Edges::Ring);
        BitRing run = FirstRing();
        std::optional<BitRing> flipped;
        std::vector<std::optional<int>> differences;
        for (std::int64_t g = 0; g <= 20; ++g) {
            if (g == at) {
                session.SetFlip(7);
                flipped = run;
                flipped->SetCell(7, !flipped->Cell(7));
                EXPECT_EQ(session.Fields().flip, (FlipAt::Cell(7, at)));
            }
            differences.push_back(flipped ? std::optional(CountDifferences(run.Words(), flipped->Words()))
                                          : std::nullopt);
            EXPECT_EQ(session.measures().Difference(), differences.back()) << g;
            if (g == 20) break;
            if (g == 10) session.settings().SetRule(90);
            session.Advance(progress);
            const int rule = g < 10 ? 204 : 90;
            run.Step(rule);
            if (flipped) flipped->Step(rule);
        }
        for (std::int64_t g = 19; g >= 2; --g) {
            ASSERT_EQ(session.StepBack(progress).kind, Session::SteppedBack::Kind::Undone);
            EXPECT_EQ(session.measures().Difference(), g >= at ? differences[static_cast<std::size_t>(g)] : 0)
                << "back at " << g;
            const int row = session.automaton().CurrentRow();
            for (int x = 0; x < 41; ++x) {
                if (g < at) {
                    EXPECT_FALSE(session.measures().Differs(x, row)) << x;
                }
            }
        }
        session.settings().SetRule(204);
        for (std::int64_t g = 3; g <= 20; ++g) {
            if (g == 11) session.settings().SetRule(90);
            session.Advance(progress);
            EXPECT_EQ(session.measures().Difference(), g >= at ? differences[static_cast<std::size_t>(g)] : 0)
                << "on again at " << g;
        }
    }
}

}  // namespace
}  // namespace brindle
