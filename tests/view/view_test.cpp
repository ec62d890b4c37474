/*
 * Checks the picture View draws against a slower description of it, pixel by pixel. Tests fill the
 * grid, set zoom, offsets, mask or generation directly and call RedrawView; Expected then works
 * out the colour of a pixel from the same fields and DisplayColorAt. As the drawing and Expected
 * share DisplayColorAt as their reference, separate tests pin that function to fixed colours for
 * masks, offsets and cells beyond the grid. Others cover the sizes CreateView derives, the limits
 * of ClampOffsets, progress reports and DrawCell. Changed fields reach the surface only through a
 * redraw or DrawCell.
 */
#include "view/view.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/recording_sink.h"

namespace brindle {
namespace {

// A picture of W x H = 100 x 60 over a grid of dead, live and painted cells.
class ViewTest : public ::testing::Test {
protected:
    // The picture is 5 pixels smaller than the area each way: 105 x 65 gives 100 x 60.
    ViewTest() { view.CreateView(0, 0, 105, 65); }

    // Runs of rows of live and dead cells only (drawn from their packed
    // cells) between rows with painted ones (drawn from their colours).
    void ScatterCells(unsigned seed) {
        std::mt19937 random(seed);
        const ColorValue palette[] = {DeadColor, LiveColor, DeadColor, Red, MakeColor(1, 2, 3)};
        for (int y = 0; y < automaton.GridRows(); ++y) {
            // Rows 0 to 2 of each seven draw from the first two palette entries, so those must
            // stay DeadColor and LiveColor; rows 3 to 6 draw from all five.
            const unsigned colours = y % 7 < 3 ? 2 : 5;
            for (int x = 0; x < automaton.GridColumns(); ++x) automaton.SetCell(x, y, palette[random() % colours]);
        }
    }

    // The picture as the zoom table defines it, pixel by pixel.
    ColorValue Expected(int px, int py) const {
        const int z = view.zoom;
        const int columns = view.DrawnColumns();
        const int rows = view.VisibleRows();
        if (z == 1) return view.DisplayColorAt(px, py);
        // Tested before the cells, since a line pixel also lies within a cell's square. The <=
        // takes in the closing line after the last cell: 14 columns at zoom 7 end with a line at
        // pixel 98.
        if (z > 5 && px <= columns * z && py <= rows * z && (px % z == 0 || py % z == 0)) return GridLineColor;
        if (px < columns * z && py < rows * z) return view.DisplayColorAt(px / z, py / z);
        // What is left is the strip too narrow for a whole cell, or the part beside a narrow ring.
        return BackgroundColor;
    }

    // ASSERT_EQ leaves this function alone, not the calling test, so a loop over zooms goes on and
    // reports one pixel for each picture that differs.
    void ExpectPictureMatchesTable() const {
        for (int py = 0; py < view.Height(); ++py)
            for (int px = 0; px < view.Width(); ++px)
                ASSERT_EQ(view.Surface().Pixel(px, py), Expected(px, py))
                    << "pixel " << px << "," << py << " zoom " << int(view.zoom);
    }

    Automaton automaton;
    View view{automaton};
    NullProgress sink;
};

TEST(CreateView, PictureLiesInsideTheAreaAndStartsPurple) {
    Automaton automaton;
    View view(automaton);
    int repaints = 0;
    view.onRepaintRequested = [&] { ++repaints; };
    view.CreateView(11, 11, 377, 302);

    // 377 - 5 and 302 - 5. The corner moves in by 2, from 11 to 13, and right and bottom are
    // inclusive, hence 371 and 296.
    EXPECT_EQ(automaton.cellsWide, 372);
    EXPECT_EQ(automaton.cellsHigh, 297);
    EXPECT_EQ(view.viewRect.left, 13);
    EXPECT_EQ(view.viewRect.top, 13);
    EXPECT_EQ(view.viewRect.right, 13 + 371);
    EXPECT_EQ(view.viewRect.bottom, 13 + 296);
    ASSERT_EQ(view.Surface().Width(), 372);
    ASSERT_EQ(view.Surface().Height(), 297);
    EXPECT_EQ(view.Surface().Pixel(0, 0), InitialSurfaceColor);
    EXPECT_EQ(view.Surface().Pixel(371, 296), InitialSurfaceColor);
    // Creating the view must not ask for a repaint; RedrawView does that.
    EXPECT_EQ(repaints, 0);
}

TEST(CreateView, LargeAreaGivesALargeGrid) {
    Automaton automaton;
    View view(automaton);
    view.CreateView(0, 0, 2000, 1000);
    EXPECT_EQ(automaton.cellsWide, 1995);
    EXPECT_EQ(automaton.cellsHigh, 995);
    // The grid keeps at least one column more than the picture shows.
    EXPECT_GE(automaton.GridColumns(), 1996);
    EXPECT_EQ(view.viewRect.right - view.viewRect.left + 1, 1995);
    EXPECT_EQ(view.Surface().Width(), 1995);
    EXPECT_EQ(view.Surface().Height(), 995);
}

TEST_F(ViewTest, EveryZoomDrawsThePictureOfTheTable) {
    ScatterCells(7);
    // With the mask on, this puts the edge of the masked band, after row 17, inside the picture at
    // the smaller zooms.
    automaton.generation = 17;
    for (int areaWidth : {105, 106}) {  // 100 x 60, and 101 x 62 with partial tiles
        view.CreateView(0, 0, areaWidth, areaWidth == 105 ? 65 : 67);
        for (bool mask : {false, true}) {
            // Zooms up to 5 draw bare cells and those from 6 on draw grid lines, so both sides of
            // the change are covered.
            for (int z : {1, 2, 3, 5, 6, 7, 13, 40}) {
                view.zoom = static_cast<std::uint8_t>(z);
                view.showMask = mask;
                view.offsetX = z == 1 ? 0 : 3;
                view.offsetY = z == 1 ? 0 : 2;
                view.RedrawView(sink);
                ExpectPictureMatchesTable();
            }
        }
    }
}

// A ring narrower than the picture is drawn from its left, the rest blank
// (no grid lines beside it); it pans only when it is wider than the
// columns shown, and paint lands only on it.
TEST_F(ViewTest, ANarrowRingIsDrawnFromTheLeftAndTheRestIsBlank) {
    view.SetRingWidth(30);
    ASSERT_EQ(automaton.cellsWide, 30);
    EXPECT_EQ(view.Width(), 100);
    ScatterCells(3);
    automaton.generation = 17;
    for (int z : {1, 2, 3, 5, 6, 40}) {
        view.zoom = static_cast<std::uint8_t>(z);
        view.offsetX = 50;
        view.offsetY = 1;
        view.ClampOffsets();
        // At zoom 6, 100 / 6 = 16 columns fit and the ring can pan to 30 - 16 = 14. At zoom 3, 33
        // columns fit, more than the ring has, so the offset goes to 0.
        EXPECT_EQ(view.offsetX, std::max(0, 30 - 100 / z)) << z;
        view.RedrawView(sink);
        ExpectPictureMatchesTable();
        // True for zooms 1 to 3, where the ring takes at most 90 of the 100 pixels; from zoom 5 on
        // it fills the width.
        if (30 * z < 100) {
            EXPECT_EQ(view.Surface().Pixel(99, 0), BackgroundColor) << z;
            EXPECT_EQ(view.DisplayColorAt(30, 0), BackgroundColor);
        }
    }
    EXPECT_FALSE(view.PaintableColumn(30));
    EXPECT_TRUE(view.PaintableColumn(29));
    view.SetRingWidth(500);  // at most the picture's
    EXPECT_EQ(automaton.cellsWide, 100);
    // Width 0 lets the ring take the picture's width again, here 125 - 5 = 120.
    view.SetRingWidth(0);
    view.CreateView(0, 0, 125, 65);
    EXPECT_EQ(automaton.cellsWide, 120);
    EXPECT_TRUE(view.PaintableColumn(120));  // the grid's column beside the ring, as always
}

// The cells a difference row marks are red over the picture at every zoom
// and pan, inside the grid lines; rows without one, and cells outside the
// picture's columns, keep the picture.
TEST_F(ViewTest, DifferenceCellsAreDrawnRedAtEveryZoomAndPan) {
    ScatterCells(5);
    // Columns 63 and 64 lie on either side of the boundary between two 64-bit words, and 99 is the
    // last column of the picture.
    const auto marked = [](int x, int y) {
        return y < 40 && ((x * 5 + y * 3) % 7 == 0 || (x == 63 && y % 2 == 0) || x == 64 || x == 99);
    };
    // One bit per column, lowest bit first: column 99 is bit 35 of word 1, so 100 columns need two
    // words.
    std::vector<std::vector<std::uint64_t>> rows(40, std::vector<std::uint64_t>(2));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (marked(x, y)) rows[y][x / 64] |= std::uint64_t{1} << (x % 64);
    // Null stands for a row without differences. The index has no lower check, so the case with
    // offsetY -3 relies on the view not asking for rows above the grid.
    view.differenceRow = [&](int y) { return y < 40 ? rows[static_cast<std::size_t>(y)].data() : nullptr; };
    // The offsets are not clamped: the last case starts left of and above the grid, and the one at
    // zoom 3 shows columns 40 to 72, across the word boundary.
    const struct { int zoom, offsetX, offsetY; } cases[] = {{1, 0, 0}, {2, 3, 2}, {3, 40, 0}, {6, 60, 30}, {7, -5, -3}};
    for (const auto& c : cases) {
        view.zoom = static_cast<std::uint8_t>(c.zoom);
        view.offsetX = c.offsetX;
        view.offsetY = c.offsetY;
        view.RedrawView(sink);
        const int z = c.zoom;
        for (int py = 0; py < view.Height(); ++py)
            for (int px = 0; px < view.Width(); ++px) {
                // At zoom 7 with offsets -5 and -3, pixel (36, 22) is in displayed cell (5, 3),
                // which is grid cell (0, 0), a marked one.
                const int x = c.offsetX + px / z, y = c.offsetY + py / z;
                // Grid lines and the strip beyond the last whole cell keep their colour even where
                // the cell is marked.
                const bool inCell = px < view.VisibleColumns() * z && py < view.VisibleRows() * z &&
                                    (z <= 5 || (px % z != 0 && py % z != 0));
                const bool red = inCell && x >= 0 && y >= 0 && x < 100 && marked(x, y);
                ASSERT_EQ(view.Surface().Pixel(px, py), red ? DifferenceColor : Expected(px, py))
                    << "pixel " << px << "," << py << " zoom " << z << " offset " << c.offsetX << "," << c.offsetY;
            }
    }
}

TEST_F(ViewTest, ZoomSevenOnAHundredColumnsLeavesTheLastColumnWhite) {
    automaton.ResetGrid(sink);
    view.zoom = 7;
    view.RedrawView(sink);
    EXPECT_EQ(view.VisibleColumns(), 14);
    // Row 5 lies inside the first row of cells, so only vertical lines cross it: 0, 7 and so on to
    // the closing one at 98.
    for (int px = 0; px <= 98; px += 7) EXPECT_EQ(view.Surface().Pixel(px, 5), GridLineColor) << px;
    EXPECT_EQ(view.Surface().Pixel(1, 5), DeadColor);
    for (int py = 0; py < 60; ++py) EXPECT_EQ(view.Surface().Pixel(99, py), BackgroundColor) << py;
}

TEST_F(ViewTest, FramesStartAtZoomSix) {
    automaton.ResetGrid(sink);
    for (int z : {5, 6}) {
        view.zoom = static_cast<std::uint8_t>(z);
        view.RedrawView(sink);
        EXPECT_EQ(view.Surface().Pixel(0, 0), z == 6 ? GridLineColor : DeadColor) << z;
    }
}

// The band ends at row generation mod 60, inclusive: 63 has wrapped and masks rows 0 to 3, while
// 59 masks all 60 rows.
TEST_F(ViewTest, MaskCoversTheRowsWrittenSinceTheLastWrap) {
    automaton.ResetGrid(sink);
    view.showMask = true;
    struct Case {
        std::int64_t generation;
        int lastMaskedRow;
    };
    for (const Case& c : {Case{0, 0}, Case{60 + 3, 3}, Case{59, 59}}) {
        automaton.generation = c.generation;
        view.RedrawView(sink);
        for (int y = 0; y < 60; ++y) {
            const ColorValue expected = y <= c.lastMaskedRow ? MaskColor : DeadColor;
            ASSERT_EQ(view.Surface().Pixel(3, y), expected) << "generation " << c.generation << " row " << y;
        }
    }
}

TEST_F(ViewTest, MaskReplacesOnlyExactDeadColor) {
    automaton.ResetGrid(sink);
    automaton.SetCell(4, 0, Red);
    // One step away from MakeColor(255, 255, 255), to show that the mask compares exactly and not
    // by nearness.
    automaton.SetCell(5, 0, MakeColor(255, 255, 254));
    view.showMask = true;
    EXPECT_EQ(view.DisplayColorAt(3, 0), MaskColor);
    EXPECT_EQ(view.DisplayColorAt(4, 0), Red);
    EXPECT_EQ(view.DisplayColorAt(5, 0), MakeColor(255, 255, 254));
    // Column 190 is right of the 100 displayed ones: DisplayColorAt is bounded by the grid and not
    // by the picture, and the live cell ResetGrid left there is not masked.
    EXPECT_EQ(view.DisplayColorAt(190, 0), LiveColor);
}

// The band is fixed in grid rows, so with offsetY 2 its last row, 5, shows at displayed row 3.
TEST_F(ViewTest, MaskedBandMovesUpWithTheVerticalOffset) {
    automaton.ResetGrid(sink);
    automaton.generation = 5;
    view.showMask = true;
    view.offsetY = 2;
    EXPECT_EQ(view.DisplayColorAt(0, 3), MaskColor);  // grid row 5
    EXPECT_EQ(view.DisplayColorAt(0, 4), DeadColor);  // grid row 6
}

TEST_F(ViewTest, CellsBeyondTheGridShowBackground) {
    ScatterCells(3);
    // In turn the picture runs off the right edge of the grid, starts five columns before it, and
    // lies wholly beyond it. Redrawing must cope with all three, as nothing clamps the offsets
    // here.
    for (int dx : {automaton.GridColumns() - 10, -5, 100000}) {
        view.offsetX = dx;
        view.offsetY = 300;
        for (int z : {1, 4}) {
            view.zoom = static_cast<std::uint8_t>(z);
            view.RedrawView(sink);
            ExpectPictureMatchesTable();
        }
    }
    // Displayed column 4 is grid column 379, the last one; column 5 would be 380.
    view.offsetX = 375;
    view.offsetY = 0;
    EXPECT_EQ(view.DisplayColorAt(4, 0), automaton.Cell(379, 0));
    EXPECT_EQ(view.DisplayColorAt(5, 0), BackgroundColor);
}

// Positions begin at 100 and rise by the zoom for each displayed column. At zoom 7 there are 100 /
// 7 = 14 of them, so the last is 100 + 7 * 13 = 191.
TEST_F(ViewTest, RedrawReportsEachDisplayedColumnAndAsksForARepaint) {
    int repaints = 0;
    view.onRepaintRequested = [&] { ++repaints; };
    struct Case {
        int zoom;
        std::vector<int> firstPositions;
        std::size_t count;
    };
    const Case cases[] = {
        {1, {100, 101, 102}, 100},
        {4, {100, 104, 108}, 25},
        {7, {100, 107, 114}, 14},
        {40, {100, 140}, 2},
    };
    for (const Case& c : cases) {
        RecordingSink recorder;
        view.zoom = static_cast<std::uint8_t>(c.zoom);
        view.RedrawView(recorder);
        ASSERT_EQ(recorder.positions.size(), c.count) << c.zoom;
        for (std::size_t k = 0; k < c.firstPositions.size(); ++k) EXPECT_EQ(recorder.positions[k], c.firstPositions[k]);
        EXPECT_EQ(recorder.positions.back(), 100 + c.zoom * int(c.count - 1));
    }
    // One request per redraw, however many columns it reports.
    EXPECT_EQ(repaints, 4);
}

TEST(ViewZoomBeyondThePicture, LeavesTheSurfaceWhiteWithoutFrames) {
    struct Case {
        int areaWidth, areaHeight, zoom;
        std::size_t positions;  // one per displayed column, rows or not
    };
    // At zoom 31 a side of 30 pixels holds no whole cell, while the width of 100 still holds
    // three.
    const Case cases[] = {
        {35, 65, 31, 0},   // W = 30: no displayed column
        {105, 35, 31, 3},  // H = 30: three columns of no displayed row
    };
    for (const Case& c : cases) {
        Automaton automaton;
        View view(automaton);
        view.CreateView(0, 0, c.areaWidth, c.areaHeight);
        NullProgress none;
        automaton.ResetGrid(none);
        // A live cell in the corner would show up if part of a cell were drawn.
        automaton.SetCell(0, 0, LiveColor);
        view.zoom = static_cast<std::uint8_t>(c.zoom);
        RecordingSink recorder;
        view.RedrawView(recorder);
        EXPECT_EQ(recorder.positions.size(), c.positions) << c.areaWidth;
        for (int py = 0; py < view.Height(); ++py)
            for (int px = 0; px < view.Width(); ++px) ASSERT_EQ(view.Surface().Pixel(px, py), BackgroundColor);
    }
}

// The largest offset is the picture's size minus the number of cells shown: at zoom 40 that is 100
// - 2 = 98 across and 60 - 1 = 59 down. Negative offsets become 0.
TEST_F(ViewTest, ClampKeepsEveryDisplayedCellInsideThePicture) {
    struct Case {
        int zoom, x, y, clampedX, clampedY;
    };
    const Case cases[] = {
        {1, 5, 7, 0, 0},      // zoom 1 shows everything
        {3, 75, 0, 67, 0},    // 33 columns: at most 100 - 33
        {4, 75, 45, 75, 45},  // 25 x 15: already the largest
        {4, -3, -1, 0, 0},   {40, 99, 99, 98, 59},
    };
    for (const Case& c : cases) {
        view.zoom = static_cast<std::uint8_t>(c.zoom);
        view.offsetX = c.x;
        view.offsetY = c.y;
        view.ClampOffsets();
        EXPECT_EQ(view.offsetX, c.clampedX) << c.zoom;
        EXPECT_EQ(view.offsetY, c.clampedY) << c.zoom;
    }
}

TEST_F(ViewTest, DrawCellFramesOnlyAboveZoomFive) {
    automaton.ResetGrid(sink);
    view.RedrawView(sink);
    // Zoom changes without a redraw from here on: DrawCell places its square by the current zoom
    // on whatever the surface holds.
    view.zoom = 1;
    view.DrawCell(3, 4, Red);
    EXPECT_EQ(view.Surface().Pixel(3, 4), Red);

    view.zoom = 5;
    view.DrawCell(1, 1, Red);
    // Without a frame the colour fills the whole square, pixels 5 to 9 each way.
    EXPECT_EQ(view.Surface().Pixel(5, 5), Red);
    EXPECT_EQ(view.Surface().Pixel(9, 9), Red);

    view.zoom = 8;
    view.DrawCell(2, 2, Red);
    // Cell 2 at zoom 8 has its lines at 16 and 24 and its colour at 17 to 23, so DrawCell draws
    // the closing lines as well.
    EXPECT_EQ(view.Surface().Pixel(16, 16), GridLineColor);
    EXPECT_EQ(view.Surface().Pixel(24, 20), GridLineColor);  // right edge is the neighbour's first column
    EXPECT_EQ(view.Surface().Pixel(20, 24), GridLineColor);
    EXPECT_EQ(view.Surface().Pixel(17, 17), Red);
    EXPECT_EQ(view.Surface().Pixel(23, 23), Red);

    // Its square starts at (96, 56) and would end at (104, 64), past the last pixel (99, 59) both
    // ways; the part inside must still be drawn.
    view.DrawCell(12, 7, Red);  // clipped: the square reaches past the right edge
    EXPECT_EQ(view.Surface().Pixel(99, 57), Red);
}

}  // namespace
}  // namespace brindle
