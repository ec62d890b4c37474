/*
 * Turns window positions into grid cells by subtracting the view's corner, dividing by the zoom
 * and adding the pan offset. A press sets painting or dragging, later moves act on these flags
 * through UpdatePointerReadout, and a move outside the view clears both.
 */
#include "view/pointer.h"

namespace brindle {

namespace {
constexpr const char* UnknownReadout = "(?;?)";
}  // namespace

bool InsideView(const Rect& viewRect, int x, int y) {
    return x >= viewRect.left && x < viewRect.right && y >= viewRect.top && y < viewRect.bottom;
}

std::string Pointer::UpdatePointerReadout(View& view, int x, int y, ColorValue paintColor) {
    if (!InsideView(view.viewRect, x, y)) {
        dragging = false;
        painting = false;
        return UnknownReadout;
    }
    // The position is inside the view here, so the difference is not negative and the division
    // rounds down: left 10, zoom 4, offsetX 100 and x 23 give 13 / 4 + 100 = 103.
    const int column = (x - view.viewRect.left) / view.zoom + view.offsetX;
    const int row = (y - view.viewRect.top) / view.zoom + view.offsetY;
    std::string readout = "(" + std::to_string(column) + ";" + std::to_string(row) + ")";
    if (dragging) readout += "Drag";
    if (painting) PaintCellAt(view, x, y, paintColor);
    return readout;
}

void Pointer::StartPainting(View& view, int x, int y, ColorValue paintColor) {
    painting = true;
    if (InsideView(view.viewRect, x, y)) PaintCellAt(view, x, y, paintColor);
}

// Paint lands only in the grid row of the current generation, the row the
// next step reads, wherever a vertical pan shows it.
bool Pointer::PaintCellAt(View& view, int x, int y, ColorValue paintColor) {
    const int sx = (x - view.viewRect.left) / view.zoom;
    const int sy = (y - view.viewRect.top) / view.zoom;
    // Added in 64 bits, so a large offset cannot overflow the sum; the casts back to int come
    // after the grid check.
    const std::int64_t column = std::int64_t{view.offsetX} + sx;
    const std::int64_t row = std::int64_t{view.offsetY} + sy;
    Automaton& automaton = view.GetAutomaton();
    if (row != automaton.CurrentRow() || !view.PaintableColumn(column) || !automaton.InGrid(column, row)) return false;
    automaton.SetCell(static_cast<int>(column), static_cast<int>(row), paintColor);
    view.DrawCell(sx, sy, paintColor);
    view.RequestRepaint();
    return true;
}

void Pointer::StartPan(int x, int y) {
    dragStart = Point{x, y};
    dragging = true;
}

void Pointer::FinishPan(View& view, int x, int y, ProgressSink& sink) {
    if (dragStart) {
        // Dragging left raises the offset: from 200 to 182 at zoom 4 adds 18 / 4 = 4 columns, and
        // a drag shorter than a cell adds none.
        view.offsetX += (dragStart->x - x) / view.zoom;
        view.offsetY += (dragStart->y - y) / view.zoom;
    }
    dragging = false;
    view.ClampOffsets();
    view.RedrawView(sink);
    sink.SetPosition(0);
}

}  // namespace brindle
