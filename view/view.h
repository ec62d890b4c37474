#pragma once

#include <cstdint>
#include <functional>

#include "core/automaton.h"
#include "view/offscreen_surface.h"

namespace brindle {

inline constexpr ColorValue BackgroundColor = 0x00FFFFFF;
inline constexpr ColorValue InitialSurfaceColor = 0x00800080;
inline constexpr ColorValue MaskColor = 0x00C0FFFF;
inline constexpr ColorValue GridLineColor = 0x00FF00FF;
// A cell where the run differs from the run with one first-row cell flipped.
inline constexpr ColorValue DifferenceColor = MakeColor(230, 0, 0);

inline constexpr int MinZoom = 1;
inline constexpr int MaxZoom = 40;
// Cells get a grid-line frame above this magnification.
inline constexpr int LargestUnframedZoom = 5;

// Window client coordinates; right and bottom are the last pixel inside.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The viewport onto an automaton's grid and the picture drawn from it.
// Displayed cell (i, j) shows grid cell (offsetX + i, offsetY + j) as the
// z x z square whose top-left pixel is (i * z, j * z).
//
// Not thread-safe: the owner serialises every call together with the calls
// on the automaton.
class View {
public:
    explicit View(Automaton& automaton) : automaton_(automaton) {}

    // Takes the picture area's outer rectangle (left, top, width, height in
    // window coordinates): the picture is 5 pixels smaller in each direction,
    // within the grid's capacity, and starts 2 pixels inside the area. Sets
    // the automaton's size (a ring as wide as the picture, or as
    // SetRingWidth asked) and fills a new surface with InitialSurfaceColor.
    void CreateView(int areaLeft, int areaTop, int areaWidth, int areaHeight);
    // A ring of `cells` cells, drawn from the picture's left, the rest of
    // the picture blank; 0, or the picture's width or more, for a ring as
    // wide as the picture, which it stays when the picture is resized. Sets
    // the automaton's size; the owner reseeds it.
    void SetRingWidth(int cells);
    // The width asked for: 0 for the picture's.
    int RingWidthAsked() const { return ringWidthAsked_; }

    // Rebuilds the whole surface, reporting position W + z * i before drawing
    // displayed column i, then asks for a repaint.
    void RedrawView(ProgressSink& sink);
    ColorValue DisplayColorAt(int i, int j) const;
    void DrawCell(int i, int j, ColorValue color);
    void ClampOffsets();
    // Pans vertically as little as it takes for grid row `row` to be
    // displayed, then clamps.
    void KeepRowInView(int row);
    // Changes the zoom by delta, keeping the grid cell under picture pixel
    // (px, py), counted from the picture's top-left, under it; then clamps.
    // At a limit nothing changes and the result is false.
    bool ZoomAround(int delta, int px, int py);
    // Asks the owner to show the surface again (onRepaintRequested).
    void RequestRepaint() const {
        if (onRepaintRequested) onRepaintRequested();
    }

    // The picture's cells across and down at this zoom, and its pixels.
    int VisibleColumns() const { return Width() / zoom; }
    int VisibleRows() const { return automaton_.cellsHigh / zoom; }
    int Width() const { return Narrowed() ? pictureWidth_ : automaton_.cellsWide; }
    int Height() const { return automaton_.cellsHigh; }
    // The ring's columns drawn, from offsetX on: all the picture's unless
    // the ring is narrower.
    int DrawnColumns() const;
    // Whether a paint may land in grid column `column` (the ring's, or
    // the column beside a ring as wide as the picture).
    bool PaintableColumn(std::int64_t column) const;

    const OffscreenSurface& Surface() const { return surface_; }
    Automaton& GetAutomaton() { return automaton_; }
    const Automaton& GetAutomaton() const { return automaton_; }

    std::uint8_t zoom = 1;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    bool showMask = false;
    Rect viewRect;
    // Called at the end of every redraw and after a single painted cell, on
    // the owner's thread; the owner learns that the picture changed.
    std::function<void()> onRepaintRequested;
    // When set, grid row y's cells that are to be drawn in DifferenceColor
    // over the picture, packed 64 a word (cell x at bit x % 64 of word
    // x / 64, for x below Width()), or null for none.
    std::function<const std::uint64_t*(int y)> differenceRow;

private:
    void DrawAtZoomOne(ProgressSink& sink);
    void DrawMagnified(ProgressSink& sink);
    void DrawDifference();
    void DrawCellByCell(ProgressSink& sink);
    bool DisplayedCellsInGrid() const;
    // The ring's cells as asked for, within the picture.
    int RingCells() const;
    // Whether the user set the ring's width: otherwise the ring is the
    // picture's width and everything is drawn as it always was.
    bool Narrowed() const { return ringWidthAsked_ != 0; }

    Automaton& automaton_;
    OffscreenSurface surface_;
    int pictureWidth_ = 1;
    int ringWidthAsked_ = 0;
};

}  // namespace brindle
