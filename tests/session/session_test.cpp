// The program's behaviour without a window: rules, first rows, zoom, pan,
// paint, read-outs, resizing and the status line, on a session alone.
#include "session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "core/bit_ring.h"
#include "export/catalogue.h"
#include "resources/dialog_templates.h"
#include "session/rule_figures.h"
#include "session/status_text.h"

namespace brindle {
namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
        session.Reset(progress);
        session.picture().TakeRedrawn();
    }
    // Row `row` of the grid from column `from`, '.' dead and 'X' live.
    std::string Cells(int row, int from, int count) const {
        std::string cells;
        for (int x = from; x < from + count; ++x) cells += session.automaton().Cell(x, row) == LiveColor ? 'X' : '.';
        return cells;
    }
    // The window position of picture pixel (px, py).
    int X(int px) const { return session.view().viewRect.left + px; }
    int Y(int py) const { return session.view().viewRect.top + py; }

    Session session;
    NullProgress progress;
};

TEST_F(SessionTest, StartsAsTheStartUpWindowWithOneSeedCell) {
    EXPECT_EQ(session.view().Width(), 372);
    EXPECT_EQ(session.view().Height(), 297);
    EXPECT_EQ(session.automaton().seedColumn, 190);
    EXPECT_EQ(Cells(0, 188, 5), "..X..");
    EXPECT_EQ(session.automaton().generation, 0);
}

// A narrow ring steps as a ring of its width, its seed in its middle; it
// stays through a resize and its recipe has its width.
TEST_F(SessionTest, ANarrowRingStepsAsARingOfItsWidth) {
    session.settings().SetRule(30);
    session.SetRingWidth(12);
    session.Reset(progress);
    ASSERT_EQ(session.automaton().cellsWide, 12);
    EXPECT_EQ(session.automaton().seedColumn, SeedColumnFor(12));
    BitRing ring(12, Edges::Ring);
    ring.SetCells(FirstRowCells(FirstRow{}, 12));
    for (int k = 0; k < 40; ++k) {
        session.Step(progress);
        ring.Step(30);
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(session.automaton().Cell(x, session.automaton().CurrentRow()) == LiveColor, ring.Cell(x))
                << "generation " << k + 1 << " cell " << x;
    }
    EXPECT_EQ(session.PictureRecipe().width, 12);
    EXPECT_EQ(session.Fields().ringWidthAsked, 12);
    session.Resize(PictureArea.x, PictureArea.y, PictureArea.width + 40, PictureArea.height);
    EXPECT_EQ(session.automaton().cellsWide, 12);
    session.SetRingWidth(0);
    EXPECT_EQ(session.automaton().cellsWide, session.view().Width());
    EXPECT_EQ(session.Fields().ringWidthAsked, 0);
}

TEST_F(SessionTest, Rule90FromTheSeedGrowsSierpinskiRows) {
    session.settings().SetRule(90);
    for (int k = 0; k < 3; ++k) session.Step(progress);
    EXPECT_EQ(Cells(1, 186, 9), "...X.X...");
    EXPECT_EQ(Cells(2, 186, 9), "..X...X..");
    EXPECT_EQ(Cells(3, 186, 9), ".X.X.X.X.");
    EXPECT_TRUE(session.picture().TakeRedrawn());
}

TEST_F(SessionTest, RulesWrapAndTheFlagsFollowTheNumber) {
    const struct {
        int given, rule;
        const char* flags;  // pattern 000 first
    } cases[] = {{30, 30, "01111000"}, {256, 0, "00000000"}, {-1, 255, "11111111"}, {257 + 110, 111, "11110110"}};
    for (const auto& c : cases) {
        session.settings().SetRule(c.given);
        EXPECT_EQ(session.Rule(), c.rule) << c.given;
        EXPECT_EQ(session.Fields().ruleNumber, c.rule) << c.given;
        std::string flags;
        for (int k = 0; k < 8; ++k) flags += session.Fields().ruleFlags[k] ? '1' : '0';
        EXPECT_EQ(flags, c.flags) << c.given;
    }
}

// A reading that stopped at a bad field takes what it read before it.
TEST_F(SessionTest, AReadingTakesOnlyTheValuesItRead) {
    session.picture().SetPaintColor({1, 2, 3});
    session.settings().SetRule(30);
    ControlReading reading;
    reading.red = 200;
    session.settings().Read(reading);
    EXPECT_EQ(session.Fields().paintColor, (PaintColor{200, 2, 3}));
    EXPECT_EQ(session.Rule(), 30);

    reading.green = 9;
    reading.blue = 8;
    reading.showMask = true;
    reading.ruleFlags = std::array<std::int32_t, 8>{1, 0, 0, 0, 0, 0, 0, 0};
    reading.ruleNumber = 300;  // out of range, yet kept as read
    session.settings().Read(reading);
    EXPECT_EQ(session.Fields().paintColor, (PaintColor{200, 9, 8}));
    EXPECT_TRUE(session.view().showMask);
    EXPECT_EQ(session.Rule(), 1);
    EXPECT_EQ(session.Fields().ruleNumber, 300);
}

TEST_F(SessionTest, AFixedSeedGivesTheSameRandomRowAtEveryReset) {
    session.settings().ChooseFirstRow(FirstRow::Mode::Random);
    session.settings().SetSeed(42);
    session.Reset(progress);
    const std::string first = Cells(0, 0, 372);
    session.Step(progress);
    session.Reset(progress);
    EXPECT_EQ(Cells(0, 0, 372), first);
    EXPECT_EQ(session.automaton().firstRow.seed, 42u);
    EXPECT_NE(first.find('X'), std::string::npos);
    EXPECT_NE(first.find('.'), std::string::npos);
}

TEST_F(SessionTest, WithoutAFixedSeedEveryResetDrawsAFreshOne) {
    session.settings().ChooseFirstRow(FirstRow::Mode::Random);
    session.settings().SetSeed(std::nullopt);
    session.Reset(progress);
    const std::uint64_t seed = session.automaton().firstRow.seed;
    session.Reset(progress);
    EXPECT_NE(session.automaton().firstRow.seed, seed);  // equal once in 2^64
    EXPECT_FALSE(session.Fields().seedFixed);
}

TEST_F(SessionTest, APatternIsSeededAroundTheSeedColumn) {
    session.settings().SetPattern("1101");
    EXPECT_EQ(session.automaton().firstRow.mode, FirstRow::Mode::Pattern);
    session.Reset(progress);
    EXPECT_EQ(Cells(0, 187, 6), "..XX.X");
}

// At a limit nothing changes and nothing is drawn.
TEST_F(SessionTest, ZoomStopsAtItsLimits) {
    EXPECT_FALSE(session.picture().Zoom(-1, progress));
    EXPECT_FALSE(session.picture().TakeRedrawn());
    for (int zoom = 2; zoom <= MaxZoom; ++zoom) ASSERT_TRUE(session.picture().Zoom(+1, progress));
    EXPECT_TRUE(session.picture().TakeRedrawn());
    EXPECT_FALSE(session.picture().Zoom(+1, progress));
    EXPECT_FALSE(session.picture().TakeRedrawn());
    EXPECT_EQ(session.Fields().zoom, MaxZoom);
}

TEST_F(SessionTest, ZoomAroundKeepsTheCellUnderThePointer) {
    const int x = X(200), y = Y(100);
    const auto cellUnder = [&] {
        const View& v = session.view();
        return std::pair(v.offsetX + (x - v.viewRect.left) / v.zoom, v.offsetY + (y - v.viewRect.top) / v.zoom);
    };
    for (int k = 0; k < 4; ++k) {
        const auto before = cellUnder();
        ASSERT_TRUE(session.picture().ZoomAround(+1, x, y, progress));
        EXPECT_EQ(cellUnder(), before) << "zoom " << int{session.view().zoom};
    }
    EXPECT_FALSE(session.picture().ZoomAround(+1, session.view().viewRect.right, y, progress));  // outside the view
}

// Paint lands only in the current generation's row.
TEST_F(SessionTest, ThePointerPaintsTheCurrentRowAndReadsOutCells) {
    session.picture().SetPaintColor({255, 0, 0});
    session.picture().MovePointer(X(10), Y(0));
    EXPECT_EQ(session.pointerReadout(), "(10;0)");
    session.picture().PressLeft(X(10), Y(0));
    session.picture().MovePointer(X(11), Y(0));
    session.picture().MovePointer(X(12), Y(1));  // not the current row
    session.picture().ReleaseLeft();
    session.picture().MovePointer(X(13), Y(0));
    const ColorValue red = MakeColor(255, 0, 0);
    const auto painted = [&](int x, int y) { return session.automaton().Cell(x, y) == red; };
    EXPECT_TRUE(painted(10, 0) && painted(11, 0));
    EXPECT_FALSE(painted(12, 1) || painted(12, 0) || painted(13, 0));
    EXPECT_EQ(session.view().Surface().Pixel(11, 0), red);
    EXPECT_EQ(session.pointerReadout(), "(13;0)");
    session.picture().MovePointer(session.view().viewRect.right, Y(0));
    EXPECT_EQ(session.pointerReadout(), "(?;?)");
}

TEST_F(SessionTest, ARightDragPansByWholeCells) {
    ASSERT_TRUE(session.picture().Zoom(+1, progress));
    ASSERT_TRUE(session.picture().Zoom(+1, progress));  // zoom 3
    session.picture().PressRight(X(100), Y(100));
    session.picture().MovePointer(X(80), Y(100));
    EXPECT_EQ(session.pointerReadout(), "(26;33)Drag");
    session.picture().ReleaseRight(X(80), Y(91), progress);
    EXPECT_EQ(session.view().offsetX, 20 / 3);
    EXPECT_EQ(session.view().offsetY, 9 / 3);
    EXPECT_FALSE(session.pointer().dragging);
}

// Following keeps the newest row in view without drawing a step.
TEST_F(SessionTest, FollowingPansAsTheRunAdvances) {
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(session.picture().Zoom(+1, progress));  // 74 rows shown
    session.picture().TakeRedrawn();
    session.settings().SetFollow(true);
    for (int k = 0; k < 100; ++k) session.Advance(progress);
    EXPECT_FALSE(session.picture().TakeRedrawn());
    EXPECT_EQ(session.view().offsetY, 100 - 74 + 1);
}

TEST_F(SessionTest, ResizingSizesTheRingAndMovesTheSeed) {
    session.Resize(PictureArea.x, PictureArea.y, 1005, 505);
    EXPECT_EQ(session.view().Height(), 500);
    EXPECT_EQ(session.Fields().ringWidth, 1000);
    EXPECT_EQ(session.automaton().seedColumn, 500);
    session.Reset(progress);
    EXPECT_EQ(Cells(0, 499, 3), ".X.");
}

TEST_F(SessionTest, SpeedsChangeOneStepAtATimeWithinTheList) {
    const struct {
        int rate, steps, changed;
    } cases[] = {{0, -1, 0}, {0, +1, 1000}, {30, +1, 10}, {10, +1, 10}, {100, -1, 300}};
    for (const auto& c : cases) EXPECT_EQ(ChangedSpeed(c.rate, c.steps), c.changed) << c.rate << " " << c.steps;
}

// The atlas's tooltip: the rule's facts, then its lambda at its shortest.
TEST(RuleFactsTextTest, LambdaFollowsTheFacts) {
    const struct {
        int rule;
        const char* text;
    } cases[] = {
        {0, "Rule 0: mirror 0, complement 255, both 255; class of 0; lambda 0"},
        {255, "Rule 255: mirror 255, complement 0, both 0; class of 0; lambda 1"},
        {30, "Rule 30: mirror 86, complement 135, both 149; class of 30; lambda 0.5"},
        {110, "Rule 110: mirror 124, complement 137, both 193; class of 110; lambda 0.625"},
        {1, "Rule 1: mirror 1, complement 127, both 127; class of 1; lambda 0.125"},
    };
    for (const auto& c : cases) EXPECT_EQ(RuleFactsWithLambda(c.rule), c.text);
}

TEST_F(SessionTest, TheStatusLineNamesTheRuleTheFirstRowAndTheSpeed) {
    SessionFields fields = session.Fields();
    fields.ruleFlags = {0, 1, 1, 1, 1, 0, 0, 0};
    EXPECT_EQ(StatusText(fields),
              "Rule 30: mirror 86, complement 135, both 149; class of 30\nFirst row: single cell.\nSpeed: full.  "
              "Edges: ring.");
    fields.firstRow = {FirstRow::Mode::Random, 25, 7, ""};
    fields.seedFixed = true;
    fields.speed = 30;
    EXPECT_EQ(StatusText(fields).substr(StatusText(fields).find('\n') + 1),
              "First row: random, 25 % live, seed 7 (fixed).\nSpeed: 30 a second.  Edges: ring.");
    fields.firstRow = {FirstRow::Mode::Pattern, 50, 0, std::string(45, '1')};
    EXPECT_NE(StatusText(fields).find("pattern " + std::string(40, '1') + "...."), std::string::npos);
}

// After the catalogue, a grown window shows the same columns around its
// own seed as the catalogue's ring, and the user's first row stays.
TEST_F(SessionTest, TheCatalogueEndIsTakenAroundThisRingsSeed) {
    session.Resize(PictureArea.x, PictureArea.y, 1005, 505);
    session.settings().SetPattern("111");
    CatalogueStage stage;
    stage.automaton.SetRule(90);
    for (int k = 0; k < 16; ++k) stage.automaton.ComputeNextGeneration(progress);
    stage.view.zoom = 4;
    stage.view.offsetX = 174;
    session.TakeCatalogueEnd(stage);
    EXPECT_EQ(session.Rule(), 90);
    EXPECT_EQ(session.automaton().generation, 16);
    EXPECT_EQ(session.view().zoom, 4);
    EXPECT_EQ(session.view().offsetX, 174 + 500 - 190);
    EXPECT_EQ(Cells(0, 499, 3), ".X.");  // grown from the single cell
    EXPECT_EQ(session.automaton().firstRow.pattern, "111");
    EXPECT_EQ(session.automaton().firstRow.mode, FirstRow::Mode::Pattern);
}

// The catalogue's end is grown on the ring, as the catalogue grew it,
// whatever edges the user chose; they stay chosen. Live edges with rule 1
// would keep column 0 dead; on the ring it comes alive.
TEST_F(SessionTest, TheCatalogueEndIsGrownOnTheRing) {
    session.settings().SetEdges(Edges::Live);
    CatalogueStage stage;
    stage.automaton.SetRule(1);
    stage.automaton.ComputeNextGeneration(progress);
    session.TakeCatalogueEnd(stage);
    EXPECT_EQ(session.automaton().Cell(0, 1), LiveColor);
    EXPECT_EQ(session.Fields().edges, Edges::Live);
}

}  // namespace
}  // namespace brindle

namespace brindle {
namespace {

// Sorted by damage from the single cell, the rules whose flip leaves no
// trace come first and the additive and chaotic rules last, where the
// difference spreads widest (on a ring of a power-of-two width the
// additive rules would die out and sort with rule 0).
TEST(RuleFiguresTest, DamageSortsTheAdditiveRulesAmongTheChaotic) {
    std::vector<std::uint8_t> row(FigureCells);
    row[FigureCells / 2] = 1;
    std::array<RuleFigures, 256> figures;
    std::vector<int> rules;
    for (int rule = 0; rule < 256; ++rule) {
        figures[static_cast<std::size_t>(rule)] = MeasureRuleFigures(rule, row, Edges::Ring);
        rules.push_back(rule);
    }
    const std::vector<int> sorted = SortedRules(rules, figures, AtlasOrder::Damage);
    const auto place = [&](int rule) { return std::find(sorted.begin(), sorted.end(), rule) - sorted.begin(); };
    for (const int rule : {0, 8}) EXPECT_LT(place(rule), 16) << rule;
    for (const int rule : {90, 150, 60, 105}) EXPECT_GE(place(rule), 256 - 32) << rule;
    EXPECT_GT(figures[90].damage, 0);
}

// The time-series figures and the Derrida slope, where closed forms give
// them: rule 204 keeps every column as it is, rule 51 turns every cell over
// each step; a flipped cell changes 2 cells of rule 90 in a step, 3 of rule
// 150, 1 of rule 204 and none of rule 0, whatever the rows.
TEST(RuleFiguresTest, TheTimeSeriesAndTheDerridaSlopeAreTheirClosedForms) {
    std::vector<std::uint8_t> row(FigureCells);
    row[FigureCells / 2] = 1;
    EXPECT_EQ(MeasureRuleFigures(204, row, Edges::Ring).cellEntropy, 0.0);
    EXPECT_EQ(MeasureRuleFigures(204, row, Edges::Ring).mutualInformation, 0.0);
    EXPECT_DOUBLE_EQ(MeasureRuleFigures(51, row, Edges::Ring).cellEntropy, 1.0);
    const struct {
        int rule;
        double slope;
    } cases[] = {{90, 2}, {150, 3}, {204, 1}, {0, 0}, {60, 2}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(MeasureRuleFigures(c.rule, row, Edges::Ring).derridaSlope, c.slope);
}

}  // namespace
}  // namespace brindle
