#include "core/automaton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_sink.h"

namespace brindle {
namespace {

class AutomatonTest : public ::testing::Test {
protected:
    void Start(int rule, int wide = 372, int high = 297) {
        automaton.SetSize(wide, high);
        automaton.SetRule(rule);
        automaton.ResetGrid(sink);
    }
    void Steps(int n) {
        for (int s = 0; s < n; ++s) automaton.ComputeNextGeneration(sink);
    }
    // Row y of columns first..last as '.' (dead) and 'X' (live).
    std::string Cells(int y, int first, int last) const {
        std::string row;
        for (int x = first; x <= last; ++x) row += automaton.Cell(x, y) == LiveColor ? 'X' : '.';
        return row;
    }
    std::vector<int> LiveColumns(int y) const {
        std::vector<int> live;
        for (int x = 0; x < automaton.cellsWide; ++x)
            if (automaton.Cell(x, y) == LiveColor) live.push_back(x);
        return live;
    }

    Automaton automaton;
    NullProgress sink;
};

TEST(RuleConversion, FlagsGiveTheSumOfTheirPowersOfTwo) {
    struct Case {
        std::array<std::int32_t, 8> flags;
        int number;
    };
    const Case cases[] = {
        {{0, 1, 1, 1, 1, 0, 0, 0}, 30}, {{1, 1, 1, 1, 1, 1, 1, 1}, 255},  {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{1, 0, 0, 0, 0, 0, 0, 0}, 1},  {{0, 0, 0, 0, 0, 0, 0, -5}, 128},  // any non-zero value is on
    };
    for (const Case& c : cases) EXPECT_EQ(RuleFromFlags(c.flags), c.number);
}

TEST(RuleConversion, NumberGivesItsLowEightBits) {
    struct Case {
        int number;
        std::array<std::int32_t, 8> flags;
    };
    const Case cases[] = {
        {110, {0, 1, 1, 1, 0, 1, 1, 0}}, {90, {0, 1, 0, 1, 1, 0, 1, 0}},
        {300, {0, 0, 1, 1, 0, 1, 0, 0}},  // 300 = 256 + 44
        {-1, {1, 1, 1, 1, 1, 1, 1, 1}},  {256, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Automaton a;
        a.SetRule(c.number);
        EXPECT_EQ(FlagsOfRule(a.Rule()), c.flags) << c.number;
    }
}

TEST(RuleConversion, EveryRuleSurvivesTheRoundTrip) {
    for (int rule = 0; rule < 256; ++rule) ASSERT_EQ(RuleFromFlags(FlagsOfRule(rule)), rule);
}

TEST_F(AutomatonTest, WrapTakesEveryValueOntoTheRing) {
    Start(0, 10, 4);
    EXPECT_EQ(automaton.WrapColumn(-1), 9);
    EXPECT_EQ(automaton.WrapColumn(-10), 0);
    EXPECT_EQ(automaton.WrapColumn(10), 0);
    EXPECT_EQ(automaton.WrapColumn(23), 3);
    EXPECT_EQ(automaton.WrapRow(4), 0);
    EXPECT_EQ(automaton.WrapRow(-1), 3);
    EXPECT_EQ(automaton.WrapRow(std::int64_t{1} << 40), 0);
}

TEST_F(AutomatonTest, ResetClearsHistoryPaintAndCellsOutsideTheRing) {
    Start(30);
    Steps(40);
    automaton.SetCell(5, 40, Red);
    automaton.SetCell(379, 309, LiveColor);  // outside the used region
    automaton.ResetGrid(sink);

    EXPECT_EQ(automaton.generation, 0);
    for (int x = 0; x < automaton.GridColumns(); ++x)
        for (int y = 0; y < automaton.GridRows(); ++y)
            ASSERT_EQ(automaton.Cell(x, y), x == 190 && y == 0 ? LiveColor : DeadColor) << x << "," << y;
}

TEST_F(AutomatonTest, ResetSetsTheRangeBeforeSeeding) {
    RecordingSink recorder;
    automaton.SetSize(372, 297);
    automaton.ResetGrid(recorder);
    EXPECT_EQ(recorder.ranges, (std::vector<std::pair<int, int>>{{0, 744}}));
    EXPECT_TRUE(recorder.positions.empty());
}

// A step takes far less than a frame: it reports where it ends, the ring's
// last column, as the progress of a step column by column would be seen.
TEST_F(AutomatonTest, StepReportsTheRingsLastColumn) {
    RecordingSink recorder;
    Start(90, 7, 5);
    automaton.ComputeNextGeneration(recorder);
    EXPECT_EQ(recorder.positions, (std::vector<int>{6}));
    EXPECT_TRUE(recorder.ranges.empty());
}

TEST_F(AutomatonTest, Rule0KillsEverythingButKeepsTheSeedRow) {
    Start(0);
    Steps(1);
    EXPECT_EQ(automaton.generation, 1);
    EXPECT_TRUE(LiveColumns(1).empty());
    EXPECT_EQ(LiveColumns(0), std::vector<int>{190});
}

TEST_F(AutomatonTest, Rule255FillsOnlyTheUsedColumns) {
    Start(255);
    Steps(1);
    EXPECT_EQ(LiveColumns(1).size(), 372u);
    for (int x = 372; x < automaton.GridColumns(); ++x) EXPECT_EQ(automaton.Cell(x, 1), DeadColor) << x;
}

TEST_F(AutomatonTest, Rule90FromSeedGrowsSierpinskiRows) {
    Start(90);
    Steps(4);
    EXPECT_EQ(Cells(0, 185, 195), ".....X.....");
    EXPECT_EQ(Cells(1, 185, 195), "....X.X....");
    EXPECT_EQ(Cells(2, 185, 195), "...X...X...");
    EXPECT_EQ(Cells(3, 185, 195), "..X.X.X.X..");
    EXPECT_EQ(Cells(4, 185, 195), ".X.......X.");
    EXPECT_EQ(LiveColumns(4), (std::vector<int>{186, 194}));
}

TEST_F(AutomatonTest, ShiftRulesCarryTheCellAroundTheRing) {
    struct Case {
        int rule;
        int steps;
        int column;
    };
    const int w = 372;
    const Case cases[] = {
        {2, 190, 0},               // "001": one column left per step
        {2, 191, w - 1},           // and from column 0 to the last
        {16, w - 1 - 190, w - 1},  // "100": one column right per step
        {16, w - 190, 0},          // and from the last column to 0
    };
    for (const Case& c : cases) {
        Start(c.rule, w, 310);
        Steps(c.steps);
        EXPECT_EQ(LiveColumns(automaton.CurrentRow()), std::vector<int>{c.column}) << c.rule << " " << c.steps;
    }
}

TEST_F(AutomatonTest, HistoryWrapsAfterHSteps) {
    const int h = 20;
    Start(255, 372, h);
    Steps(h);
    EXPECT_EQ(automaton.generation, h);
    EXPECT_EQ(automaton.CurrentRow(), 0);
    EXPECT_EQ(LiveColumns(0).size(), 372u);  // the seed row is gone
    for (int y = 1; y < h; ++y) EXPECT_EQ(LiveColumns(y).size(), 372u) << y;
    EXPECT_EQ(automaton.Cell(0, h), DeadColor);  // rows past H untouched
}

TEST_F(AutomatonTest, OnlyExactLiveColorIsLiveForTheRule) {
    // Rule 4: only "010" stays live, so a cell survives only while alive.
    struct Case {
        ColorValue painted;
        bool liveAfter;
    };
    const Case cases[] = {{Red, false}, {MakeColor(1, 0, 0), false}, {LiveColor, true}};
    for (const Case& c : cases) {
        Start(4);
        automaton.SetCell(100, 0, c.painted);
        Steps(1);
        EXPECT_EQ(automaton.Cell(100, 1) == LiveColor, c.liveAfter) << std::hex << c.painted;
    }
}

// Steps write packed cells only; a row with paint keeps its colours until
// a step overwrites it, and a kept row puts them back exactly.
TEST_F(AutomatonTest, PaintedRowsKeepTheirColoursUntilAStepOverwritesThem) {
    Start(90, 190, 4);
    automaton.SetCell(3, 1, Red);
    automaton.SetCell(4, 1, LiveColor);
    const std::vector<ColorValue> painted = automaton.Colours();
    EXPECT_TRUE(automaton.RowColoured(1));
    EXPECT_FALSE(automaton.RowColoured(2));
    Steps(1);  // overwrites row 1
    EXPECT_FALSE(automaton.RowColoured(1));
    EXPECT_EQ(automaton.Cell(3, 1), DeadColor);
    Automaton::KeptRow kept;
    automaton.SetCell(7, 2, Red);
    automaton.KeepRow(2, kept);
    Steps(1);  // overwrites row 2
    EXPECT_EQ(automaton.Cell(7, 2), DeadColor);
    automaton.RestoreRow(2, kept);
    EXPECT_EQ(automaton.Cell(7, 2), Red);
    // A ring narrowed within the same grid keeps every colour, the overwritten
    // paint of row 1 beyond it included.
    const std::vector<ColorValue> before = automaton.Colours();
    automaton.SetSize(3, 4);
    EXPECT_EQ(automaton.Colours(), before);
    EXPECT_NE(before, painted);
}

TEST_F(AutomatonTest, SingleRowIsRewrittenInPlaceFromLeftToRight) {
    // Rule 88: "011", "100" and "110" live. Column i reads the new value of column
    // i - 1, and the last column reads the new value of column 0.
    struct Case {
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        {"X....", "....."},  // column 0 dies first, so column 1 sees it dead
        {"....X", "XXX.X"},  // the last column sees its new right neighbour, live
    };
    for (const Case& c : cases) {
        Start(88, 5, 1);
        for (int x = 0; x < 5; ++x) automaton.SetCell(x, 0, c.before[x] == 'X' ? LiveColor : DeadColor);
        Steps(1);
        EXPECT_EQ(Cells(0, 0, 4), c.after) << c.before;
        EXPECT_EQ(automaton.generation, 1);
    }
}

TEST_F(AutomatonTest, NarrowRingStartsAllDead) {
    Start(255 - 1, 190, 50);  // rule 254: anything live spreads
    Steps(10);
    for (int y = 0; y <= 10; ++y) EXPECT_TRUE(LiveColumns(y).empty()) << y;
    EXPECT_EQ(automaton.Cell(190, 0), LiveColor);  // the seed sits outside the ring
}

// The grid holds the start-up capacity at least, and any larger ring with
// one column beside it.
TEST_F(AutomatonTest, TheGridIsSizedFromTheRing) {
    automaton.SetSize(1000, 1000);
    EXPECT_EQ(automaton.cellsWide, 1000);
    EXPECT_EQ(automaton.cellsHigh, 1000);
    EXPECT_EQ(automaton.GridColumns(), 1001);
    EXPECT_EQ(automaton.GridRows(), 1000);
    EXPECT_EQ(automaton.Colours().size(), 1001u * 1000u);
    automaton.SetSize(-4, 0);
    EXPECT_EQ(automaton.cellsWide, 1);
    EXPECT_EQ(automaton.cellsHigh, 1);
    EXPECT_EQ(automaton.GridColumns(), MinGridColumns);
    EXPECT_EQ(automaton.GridRows(), MinGridRows);
}

TEST_F(AutomatonTest, GenerationCountsPastThirtyTwoBits) {
    Start(90, 10, 7);
    automaton.generation = std::int64_t{1} << 31;
    const int row = automaton.CurrentRow();
    Steps(1);
    EXPECT_EQ(automaton.generation, (std::int64_t{1} << 31) + 1);
    EXPECT_EQ(automaton.CurrentRow(), (row + 1) % 7);
}

}  // namespace
}  // namespace brindle
