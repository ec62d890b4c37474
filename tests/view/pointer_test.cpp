/*
 * Drives Pointer with window positions and checks what it does to a View and its Automaton: the
 * readout text, painted cells and pan offsets. A position loses the corner of viewRect, is divided
 * by the zoom and has the offsets added, which gives the grid cell. The fixture draws a reset grid
 * once; tests then set zoom, offsets or generation directly, often without a redraw, since hit
 * testing reads those fields and not the surface. A stroke or pan lives in the painting and
 * dragging flags, which UpdatePointerReadout clears once the pointer is outside.
 */
#include "view/pointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/recording_sink.h"

namespace brindle {
namespace {

// The window's picture: 372 x 297 cells whose top-left pixel is (13, 13).
class PointerTest : public ::testing::Test {
protected:
    // CreateView goes first because it gives the automaton its size; the redraw goes last so that
    // the surface shows the reset grid before a test paints on it.
    PointerTest() {
        view.CreateView(11, 11, 377, 302);
        automaton.ResetGrid(sink);
        view.RedrawView(sink);
    }
    // Window position of the top-left pixel of displayed cell (sx, sy).
    Point At(int sx, int sy, int dx = 0, int dy = 0) const {
        return {view.viewRect.left + sx * view.zoom + dx, view.viewRect.top + sy * view.zoom + dy};
    }
    std::string Readout(Point p) { return pointer.UpdatePointerReadout(view, p.x, p.y, Red); }
    bool Paint(Point p) { return pointer.PaintCellAt(view, p.x, p.y, Red); }

    Automaton automaton;
    // Declared after automaton, since members are constructed in this order and the view is built
    // on it.
    View view{automaton};
    NullProgress sink;
    Pointer pointer;
};

// Pixel 9 at zoom 4 lies in displayed column 2, and offsetX 10 makes that 12; pixel 5 lies in row
// 1.
TEST_F(PointerTest, ReadoutShowsGridCoordinatesColumnFirst) {
    view.zoom = 4;
    view.offsetX = 10;
    EXPECT_EQ(Readout({13 + 9, 13 + 5}), "(12;1)");
    pointer.StartPan(0, 0);
    EXPECT_EQ(Readout({13 + 9, 13 + 5}), "(12;1)Drag");
}

TEST_F(PointerTest, LastPixelColumnAndRowAreOutsideAndEndStrokeAndPan) {
    // right and bottom name the last pixel column and row, not one past them, so the outermost
    // strip of the picture already counts as outside.
    const Rect r = view.viewRect;
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {{r.left, r.top, true},     {r.right - 1, r.bottom - 1, true}, {r.right, r.top, false},
                          {r.left, r.bottom, false}, {r.left - 1, r.top, false},        {r.left, r.top - 1, false}};
    for (const Case& c : cases) {
        // Set again for each case, because an outside position clears both flags.
        pointer.painting = true;
        pointer.dragging = true;
        const std::string readout = Readout({c.x, c.y});
        EXPECT_EQ(readout == "(?;?)", !c.inside) << c.x << "," << c.y;
        EXPECT_EQ(pointer.painting, c.inside);
        EXPECT_EQ(pointer.dragging, c.inside);
    }
}

TEST_F(PointerTest, OnlyTheCurrentGenerationsRowTakesPaint) {
    EXPECT_FALSE(Paint(At(100, 1)));
    EXPECT_TRUE(Paint(At(100, 0)));
    EXPECT_EQ(automaton.Cell(100, 0), Red);
    EXPECT_EQ(view.Surface().Pixel(100, 0), Red);

    // The paintable row follows the generation: row 0 took paint at generation 0 and refuses it at
    // 5.
    automaton.generation = 5;
    EXPECT_FALSE(Paint(At(101, 0)));
    EXPECT_TRUE(Paint(At(101, 5)));
    EXPECT_EQ(automaton.Cell(101, 5), Red);
    EXPECT_EQ(automaton.Cell(101, 0), DeadColor);
}

TEST_F(PointerTest, PaintedCellIsDrawnAtOnceWithItsFrame) {
    int repaints = 0;
    view.onRepaintRequested = [&] { ++repaints; };
    view.zoom = 8;
    view.RedrawView(sink);
    // The redraw above has asked for a repaint itself; from here the count covers painting alone.
    repaints = 0;
    // Offset (5, 5) inside cell 3 is pixel (29, 5), and 29 / 8 = 3. The fill begins at pixel 25,
    // right of the grid line at 24.
    EXPECT_TRUE(Paint(At(3, 0, 5, 5)));
    EXPECT_EQ(view.Surface().Pixel(3 * 8 + 1, 1), Red);
    EXPECT_EQ(view.Surface().Pixel(3 * 8, 0), GridLineColor);
    EXPECT_EQ(repaints, 1);
    // A refused cell must not ask for a repaint either.
    EXPECT_FALSE(Paint(At(3, 1)));
    EXPECT_EQ(repaints, 1);
}

TEST_F(PointerTest, AfterAVerticalPanPaintStillLandsInTheCurrentRow) {
    view.zoom = 4;
    view.offsetY = 3;
    automaton.generation = 5;
    EXPECT_FALSE(Paint(At(10, 5)));  // screen row 5 is grid row 8
    EXPECT_TRUE(Paint(At(10, 2)));   // screen row 2 is grid row 5
    EXPECT_EQ(automaton.Cell(10, 5), Red);
}

TEST_F(PointerTest, PaintBeyondTheGridIsIgnored) {
    view.zoom = 4;
    // Displayed column 1 is then the last grid column and column 2 the first one past it.
    view.offsetX = automaton.GridColumns() - 2;  // unclamped, as the catalogue leaves it
    EXPECT_TRUE(Paint(At(1, 0)));
    EXPECT_FALSE(Paint(At(2, 0)));
}

// Moving paints through UpdatePointerReadout, so a readout is enough to extend a stroke. Once the
// pointer has left, coming back at cell 7 must not resume it.
TEST_F(PointerTest, StrokePaintsAsThePointerMovesAndEndsOutside) {
    pointer.StartPainting(view, At(5, 0).x, At(5, 0).y, Red);
    EXPECT_EQ(automaton.Cell(5, 0), Red);
    Readout(At(6, 0));
    EXPECT_EQ(automaton.Cell(6, 0), Red);
    Readout({view.viewRect.right, view.viewRect.top});  // leaves the view
    Readout(At(7, 0));
    EXPECT_EQ(automaton.Cell(7, 0), DeadColor);

    pointer.StartPainting(view, 0, 0, Red);  // outside: sets the flag only
    EXPECT_TRUE(pointer.painting);
    pointer.StopPainting();
    Readout(At(8, 0));
    EXPECT_EQ(automaton.Cell(8, 0), DeadColor);
}

TEST_F(PointerTest, PanMovesByWholeCellsTowardZero) {
    struct Case {
        // dx and dy are the start of the pan minus its end, in pixels; they are divided by the
        // zoom, dropping the fraction, and added to the start offsets.
        int zoom, startX, startY, dx, dy, offsetX, offsetY;
    };
    const Case cases[] = {
        {4, 20, 20, -7, 0, 19, 20},    // -7 pixels at zoom 4: one cell, not two
        {4, 20, 20, 9, -4, 22, 19},    // right 9: the picture follows the pointer
        {4, 20, 20, 3, 3, 20, 20},     // less than a cell
        {1, 0, 0, -50, -50, 0, 0},     // zoom 1 shows everything
        {40, 0, 0, -400, -400, 0, 0},  // pointer to the right and down: stops at the first cell
    };
    for (const Case& c : cases) {
        view.zoom = static_cast<std::uint8_t>(c.zoom);
        view.offsetX = c.startX;
        view.offsetY = c.startY;
        RecordingSink recorder;
        pointer.StartPan(100, 100);
        EXPECT_TRUE(pointer.dragging);
        // For dx = -7 the pan ends at 107: -7 / 4 gives -1, so offsetX goes from 20 to 19. At zoom
        // 40, -400 / 40 gives -10, which is clamped to 0.
        pointer.FinishPan(view, 100 - c.dx, 100 - c.dy, recorder);
        EXPECT_FALSE(pointer.dragging);
        EXPECT_EQ(view.offsetX, c.offsetX) << c.zoom << " " << c.dx;
        EXPECT_EQ(view.offsetY, c.offsetY) << c.zoom << " " << c.dy;
        ASSERT_FALSE(recorder.positions.empty());
        EXPECT_EQ(recorder.positions.back(), 0);  // redrawn, then position 0
    }
}

// With no StartPan before it, the release position must not count as a distance, or (500, 500)
// would shift the picture.
TEST_F(PointerTest, ReleaseWithoutAPressRedrawsInPlace) {
    view.zoom = 4;
    view.offsetX = 7;
    automaton.SetCell(7, 0, Red);  // not drawn yet
    RecordingSink recorder;
    pointer.FinishPan(view, 500, 500, recorder);
    EXPECT_EQ(view.offsetX, 7);
    EXPECT_EQ(view.Surface().Pixel(0, 0), Red);
    // At zoom 4 the 372 pixels hold 93 columns with one report each, followed by the closing
    // position 0.
    EXPECT_EQ(recorder.positions.size(), 93u + 1u);
}

}  // namespace
}  // namespace brindle
