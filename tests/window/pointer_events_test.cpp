// The pointer on the real window: events over the picture reach the window,
// which reads out, paints and pans.
#include <QTest>

#include "tests/support/colors.h"
#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

using test::Red;

// Tests send synthetic mouse events to the canvas and check the outcome in the grid, the view, the
// drawn surface and the coordinates text. Positions come from the view as it stands when asked, so
// a test sets zoom and offsets first and computes its points afterwards.
class PointerEventsTest : public DialogTest {
protected:
    // Window position of the top-left pixel of displayed cell (sx, sy).
    QPoint Cell(int sx, int sy) {
        // The view's offset is not added: sx and sy count from the view's corner. At zoom 4 cell
        // (10, 10) starts 40 pixels right of and below that corner, and with offset 20 it is grid
        // column 30.
        return InSession([&](const Automaton&, const View& v) {
            return QPoint(v.viewRect.left + sx * v.zoom, v.viewRect.top + sy * v.zoom);
        });
    }
    QWidget* Canvas() const { return dialog->Canvas(); }
    void Move(QPoint at) { QTest::mouseMove(Canvas(), at); }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(Canvas(), button, {}, at);
        QTest::mouseRelease(Canvas(), button, {}, at);
    }
    ColorValue GridCell(int x, int y) {
        return InSession([&](const Automaton& a, const View&) { return a.Cell(x, y); });
    }
    void SetOffsets(int zoom, int x, int y) {
        NullProgress quiet;
        dialog->Controller().IdleSession().picture().ShowAt(zoom, x, y, quiet);
    }
    int OffsetX() {
        return InSession([](const Automaton&, const View& v) { return v.offsetX; });
    }
};

TEST_F(PointerEventsTest, ReadoutFollowsThePointerOverThePicture) {
    Move(Cell(12, 34) + QPoint(0, 0));
    EXPECT_EQ(Text(IdCoordinates), "(12;34)");
    const Rect r = InSession([](const Automaton&, const View& v) { return v.viewRect; });
    Move(QPoint(r.right - 1, r.top));
    EXPECT_EQ(Text(IdCoordinates), "(370;0)");
    Move(QPoint(r.right, r.top));  // the last pixel column counts as outside
    EXPECT_EQ(Text(IdCoordinates), "(?;?)");
}

TEST_F(PointerEventsTest, LeftButtonPaintsOnlyTheCurrentRow) {
    Field(IdRed)->setText("255");
    Click(Cell(100, 1));
    EXPECT_EQ(GridCell(100, 1), DeadColor);
    Click(Cell(100, 0));
    EXPECT_EQ(GridCell(100, 0), Red);
    EXPECT_EQ(SurfacePixel(100, 0), Red);

    // Five steps make row 5 the current one, so rows 0 and 4, already computed, must refuse the
    // paint that row 5 takes.
    for (int s = 0; s < 5; ++s) {
        Button(IdStep)->click();
        WaitIdle();
    }
    Click(Cell(101, 0));
    Click(Cell(101, 4));
    Click(Cell(101, 5));
    EXPECT_EQ(GridCell(101, 0), DeadColor);
    EXPECT_EQ(GridCell(101, 4), DeadColor);
    EXPECT_EQ(GridCell(101, 5), Red);
}

TEST_F(PointerEventsTest, PaintedRedCellIsDeadForTheNextStep) {
    Field(IdRed)->setText("255");
    // Rule 4 sets only the bit for "010", so the cell below could be live only if the red cell
    // counted as live.
    Field(IdRuleNumber)->setText("4");  // "010": a live cell stays live
    Click(Cell(190, 0));
    EXPECT_EQ(GridCell(190, 0), Red);
    Button(IdStep)->click();
    WaitIdle();
    EXPECT_EQ(GridCell(190, 1), DeadColor);
}

TEST_F(PointerEventsTest, StrokeEndsWhenThePointerLeavesTheView) {
    Field(IdRed)->setText("255");
    QTest::mousePress(Canvas(), Qt::LeftButton, {}, Cell(10, 0));
    Move(Cell(11, 0));
    const Rect r = InSession([](const Automaton&, const View& v) { return v.viewRect; });
    // The button stays down across this exit, so the blank cell 12 shows that coming back does not
    // resume the stroke.
    Move(QPoint(r.right + 2, r.top));
    Move(Cell(12, 0));
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, Cell(12, 0));
    EXPECT_EQ(GridCell(10, 0), Red);
    EXPECT_EQ(GridCell(11, 0), Red);
    EXPECT_EQ(GridCell(12, 0), DeadColor);
}

TEST_F(PointerEventsTest, RightDragPansByWholeCells) {
    SetOffsets(4, 20, 0);
    QTest::mousePress(Canvas(), Qt::RightButton, {}, Cell(10, 10));
    // Three pixels at zoom 4 stay within the cell, so the read-out remains at column 20 + 10 = 30.
    Move(Cell(10, 10) + QPoint(3, 0));
    EXPECT_EQ(Text(IdCoordinates), "(30;10)Drag");
    // A non-zero mark: the window's handling of the release sets the bar back to 0.
    dialog->ProgressBar()->setValue(9);
    QTest::mouseRelease(Canvas(), Qt::RightButton, {}, Cell(10, 10) + QPoint(7, 0));
    EXPECT_EQ(OffsetX(), 19);  // -7 pixels at zoom 4 is one cell
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);

    SetOffsets(1, 0, 0);
    Click(Cell(10, 10), Qt::RightButton);
    // Forty pixels to the left would mean offset 40 by the same arithmetic, yet at zoom 1 the
    // offset stays 0.
    QTest::mousePress(Canvas(), Qt::RightButton, {}, Cell(50, 50));
    QTest::mouseRelease(Canvas(), Qt::RightButton, {}, Cell(10, 10));
    EXPECT_EQ(OffsetX(), 0);
}

TEST_F(PointerEventsTest, EventsOverOtherControlsAreTheirs) {
    SetOffsets(4, 20, 0);
    QWidget* plus = dialog->Control(IdZoomIn);
    const QPoint overPlus = plus->geometry().center();
    // The mark must survive here, since a release taken by the window as the end of a pan would
    // clear it.
    dialog->ProgressBar()->setValue(9);
    QTest::mouseClick(plus, Qt::RightButton);  // a button passes on the right button
    EXPECT_EQ(dialog->ProgressBar()->value(), 9);

    QTest::mousePress(Canvas(), Qt::RightButton, {}, Cell(10, 10));
    // The events still go to the canvas, so only their position tells that they belong to the
    // button.
    QTest::mouseMove(Canvas(), overPlus);
    QTest::mouseRelease(Canvas(), Qt::RightButton, {}, overPlus);  // the release is the button's
    EXPECT_EQ(OffsetX(), 20);
    EXPECT_EQ(dialog->ProgressBar()->value(), 9);
    EXPECT_EQ(InSession([](const Automaton&, const View& v) { return int{v.zoom}; }), 4);  // nothing clicked "+" either
}

// A held button keeps sending to the window once the pointer has left it;
// the window takes nothing from out there: no read-out, no pan.
TEST_F(PointerEventsTest, ReleaseOutsideTheWindowDoesNotPan) {
    SetOffsets(4, 20, 0);
    QTest::mousePress(Canvas(), Qt::RightButton, {}, Cell(10, 10));
    const QPoint outside(Canvas()->width() + 40, Cell(10, 10).y());
    Move(outside);
    QTest::mouseRelease(Canvas(), Qt::RightButton, {}, outside);
    EXPECT_EQ(OffsetX(), 20);
    // The release outside was not taken, so the drag is still on and the text keeps its suffix;
    // the column is 20 + 12 = 32.
    Move(Cell(12, 10));
    EXPECT_EQ(Text(IdCoordinates), "(32;10)Drag");
}

TEST_F(PointerEventsTest, EventsOverADisabledControlAreTheWindows) {
    SetOffsets(2, 0, 0);
    dialog->SetControlsEnabled(false, false);
    const QPoint overPlus = dialog->Control(IdZoomIn)->geometry().center();
    QTest::mousePress(Canvas(), Qt::RightButton, {}, overPlus);
    QTest::mouseRelease(Canvas(), Qt::RightButton, {}, Cell(100, 10));
    // The press over the disabled button began a pan, so the offset is the pixel distance divided
    // by the zoom of 2.
    EXPECT_EQ(OffsetX(), (overPlus.x() - Cell(100, 10).x()) / 2);
    dialog->SetControlsEnabled(true, false);
}

TEST_F(PointerEventsTest, ReleaseLessThanACellAwayStillRedraws) {
    SetOffsets(4, 0, 0);
    // Rule 255 has all eight bits set, so row 1 is live whatever row 0 holds.
    dialog->Controller().IdleSession().settings().SetRule(255);
    NullProgress quiet;
    dialog->Controller().IdleSession().Advance(quiet);  // row 1 all live, not drawn yet
    ASSERT_NE(SurfacePixel(4, 4), LiveColor);
    QTest::mousePress(Canvas(), Qt::RightButton, {}, Cell(5, 5));
    // Two pixels at zoom 4 are no whole cell, so the offset stays 0 and only a redraw can change
    // the surface. Pixel (4, 4) is the corner of cell (1, 1), in the row just computed.
    QTest::mouseRelease(Canvas(), Qt::RightButton, {}, Cell(5, 5) + QPoint(2, 2));
    EXPECT_EQ(OffsetX(), 0);
    EXPECT_EQ(SurfacePixel(4, 4), LiveColor);
}

}  // namespace
}  // namespace brindle
