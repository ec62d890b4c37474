#pragma once

#include <optional>
#include <string>

#include "core/color.h"
#include "core/progress_sink.h"
#include "view/view.h"

namespace brindle {

struct Point {
    int x = 0;
    int y = 0;
};

// A position inside the view: left <= x < right and top <= y < bottom, so
// the picture's last pixel column and row count as outside.
bool InsideView(const Rect& viewRect, int x, int y);

// The pointer on the picture: the read-out of the cell under it, painting
// with the left button, panning with the right. Positions are in window
// coordinates, like View::viewRect.
//
// Not thread-safe: called by whoever owns the view and its automaton.
class Pointer {
public:
    // Returns the read-out: "(column;row)" of the grid cell under the
    // pointer, with "Drag" appended while panning, or "(?;?)" outside the
    // view, where the stroke and the pan both end. Paints while painting.
    std::string UpdatePointerReadout(View& view, int x, int y, ColorValue paintColor);
    void StartPainting(View& view, int x, int y, ColorValue paintColor);
    void StopPainting() { painting = false; }
    // Paints the grid cell under (x, y), inside the view, and draws it at
    // once, if it lies in the current generation's row; returns whether it did.
    bool PaintCellAt(View& view, int x, int y, ColorValue paintColor);
    void StartPan(int x, int y);
    // Moves the view by whole cells from where the right button went down,
    // clamps and redraws. A release with no press before it moves nothing.
    void FinishPan(View& view, int x, int y, ProgressSink& sink);

    bool painting = false;
    bool dragging = false;
    std::optional<Point> dragStart;
};

}  // namespace brindle
