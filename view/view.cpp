#include "view/view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "view/cell_transpose.h"

namespace brindle {

void View::CreateView(int areaLeft, int areaTop, int areaWidth, int areaHeight) {
    pictureWidth_ = std::clamp(areaWidth - 5, 1, 0xFFFF);
    automaton_.SetSize(RingCells(), areaHeight - 5);
    viewRect.left = areaLeft + 2;
    viewRect.top = areaTop + 2;
    viewRect.right = viewRect.left + Width() - 1;
    viewRect.bottom = viewRect.top + Height() - 1;
    surface_.Create(Width(), Height(), InitialSurfaceColor);
}

void View::SetRingWidth(int cells) {
    // A ring as wide as the picture, or wider, follows the picture.
    ringWidthAsked_ = cells >= pictureWidth_ ? 0 : std::max(cells, 0);
    automaton_.SetSize(RingCells(), automaton_.cellsHigh);
}

int View::RingCells() const { return ringWidthAsked_ == 0 ? pictureWidth_ : std::min(ringWidthAsked_, pictureWidth_); }

int View::DrawnColumns() const {
    return Narrowed() ? std::clamp(automaton_.cellsWide - offsetX, 0, VisibleColumns()) : VisibleColumns();
}

bool View::PaintableColumn(std::int64_t column) const { return !Narrowed() || column < automaton_.cellsWide; }

ColorValue View::DisplayColorAt(int i, int j) const {
    const std::int64_t x = std::int64_t{offsetX} + i;
    const std::int64_t y = std::int64_t{offsetY} + j;
    if ((Narrowed() && x >= automaton_.cellsWide) || !automaton_.InGrid(x, y)) return BackgroundColor;
    const ColorValue cell = automaton_.Cell(static_cast<int>(x), static_cast<int>(y));
    if (showMask && y <= automaton_.CurrentRow() && cell == DeadColor) return MaskColor;
    return cell;
}

void View::DrawCell(int i, int j, ColorValue color) {
    if (zoom == 1) {
        surface_.SetPixel(i, j, color);
        return;
    }
    const int z = zoom;
    surface_.FillRect(i * z, j * z, z, z, color);
    if (z > LargestUnframedZoom) surface_.FrameRect(i * z, j * z, (i + 1) * z + 1, (j + 1) * z + 1, GridLineColor);
}

void View::RedrawView(ProgressSink& sink) {
    if (!DisplayedCellsInGrid())
        DrawCellByCell(sink);
    else if (zoom == 1)
        DrawAtZoomOne(sink);
    else
        DrawMagnified(sink);
    if (differenceRow) DrawDifference();
    RequestRepaint();
}

// Above zoom 5 the grid lines stay: the cell's square inside them is filled.
// A word at a time, so that rows without a difference cost next to nothing.
void View::DrawDifference() {
    const int z = zoom;
    const int inset = z > LargestUnframedZoom ? 1 : 0;
    const int first = std::max(offsetX, 0);
    const int end = std::min(offsetX + VisibleColumns(), int{automaton_.cellsWide});
    for (int j = 0; j < VisibleRows(); ++j) {
        const int y = offsetY + j;
        if (y < 0 || y >= automaton_.GridRows()) continue;
        const std::uint64_t* row = differenceRow(y);
        if (row == nullptr) continue;
        for (int x = first; x < end;) {
            const std::uint64_t rest = row[x / 64] >> (x % 64);
            if (rest == 0) {
                x = (x / 64 + 1) * 64;
                continue;
            }
            x += std::countr_zero(rest);
            if (x >= end) break;
            surface_.FillRect((x - offsetX) * z + inset, j * z + inset, z - inset, z - inset, DifferenceColor);
            ++x;
        }
    }
}

bool View::DisplayedCellsInGrid() const {
    return offsetX >= 0 && offsetY >= 0 && offsetX + DrawnColumns() <= automaton_.GridColumns() &&
           offsetY + VisibleRows() <= automaton_.GridRows();
}

namespace {

// The pixels of eight cells, a byte of packed cells, live or `dead`.
struct ByteColours {
    std::array<std::array<ColorValue, 8>, 256> pixels;
    explicit ByteColours(ColorValue dead) {
        for (int byte = 0; byte < 256; ++byte)
            for (int b = 0; b < 8; ++b) pixels[byte][b] = (byte >> b) & 1 ? LiveColor : dead;
    }
};

// Pixels 0 .. count - 1 from packed cells first .. first + count - 1.
void DrawPackedCells(const std::uint64_t* words, int first, int count, const ByteColours& colours, ColorValue* out) {
    int i = 0;
    while (i < count) {
        const int x = first + i;
        const int shift = x % 64;
        std::uint64_t cells = words[x / 64] >> shift;
        const int inWord = std::min(64 - shift, count - i);
        int b = 0;
        for (; b + 8 <= inWord; b += 8, cells >>= 8) std::memcpy(out + i + b, colours.pixels[cells & 0xFF].data(), 32);
        for (; b < inWord; ++b, cells >>= 1) out[i + b] = colours.pixels[cells & 1][0];
        i += inWord;
    }
}

}  // namespace

// At zoom 1 every pixel is a cell, so no background fill is needed. Every
// column's position is reported before any pixel is drawn. Rows of live and
// dead cells only are drawn from their packed cells, rows with colours of
// their own from the grid's.
void View::DrawAtZoomOne(ProgressSink& sink) {
    static const ByteColours plain(DeadColor);
    static const ByteColours masked(MaskColor);
    const int width = Width();
    const int height = Height();
    for (int i = 0; i < width; ++i) sink.SetPosition(width + i);
    const int stride = automaton_.GridRows();
    const int maskedRows = showMask ? automaton_.CurrentRow() - offsetY + 1 : 0;
    const int drawn = DrawnColumns();
    for (int j = 0; j < height && drawn > 0;) {
        const bool coloured = automaton_.RowColoured(offsetY + j);
        int end = j + 1;
        while (end < height && automaton_.RowColoured(offsetY + end) == coloured) ++end;
        if (coloured) {
            const ColorValue* cells =
                automaton_.GridColours() + static_cast<std::size_t>(offsetX) * stride + offsetY + j;
            TransposeCells(
                {cells, stride, surface_.Row(j), surface_.Stride(), drawn, end - j, std::max(maskedRows - j, 0)});
        } else {
            for (int k = j; k < end; ++k)
                DrawPackedCells(automaton_.RowWords(offsetY + k), offsetX, drawn, k < maskedRows ? masked : plain,
                                surface_.Row(k));
        }
        j = end;
    }
    if (drawn < width)
        for (int y = 0; y < height; ++y) std::fill(surface_.Row(y) + drawn, surface_.Row(y) + width, BackgroundColor);
}

// The picture that drawing cell by cell leaves at zoom 2 and above, built a
// pixel row at a time: each displayed row's first row of cell pixels is
// drawn once and copied to the rows below it. Above zoom 5 the grid lines lie
// at every multiple of z up to and including the closing lines C * z and
// R * z; the rest of the surface is background. All positions are reported
// before any cell is drawn.
void View::DrawMagnified(ProgressSink& sink) {
    const int z = zoom;
    const int width = Width();
    const int height = Height();
    const int columns = DrawnColumns();
    const int rows = VisibleRows();
    const bool framed = z > LargestUnframedZoom;
    const int cellsEnd = columns * z;  // the first pixel column right of the cells
    for (int i = 0; i < VisibleColumns(); ++i) sink.SetPosition(width + z * i);
    if (columns == 0 || rows == 0) {  // no cell, so no frame either
        surface_.Fill(BackgroundColor);
        return;
    }

    const auto drawLine = [&](int py) {  // a horizontal grid line, closing line included
        ColorValue* row = surface_.Row(py);
        const int lineEnd = std::min(cellsEnd + 1, width);
        std::fill(row, row + lineEnd, GridLineColor);
        std::fill(row + lineEnd, row + width, BackgroundColor);
    };
    for (int j = 0; j < rows; ++j) {
        const int top = j * z;
        const int firstInner = framed ? top + 1 : top;
        ColorValue* row = surface_.Row(firstInner);
        for (int i = 0; i < columns; ++i) {
            ColorValue* cell = row + i * z;
            if (framed) *cell++ = GridLineColor;
            std::fill(cell, row + (i + 1) * z, DisplayColorAt(i, j));
        }
        int rest = cellsEnd;
        if (framed && rest < width) row[rest++] = GridLineColor;
        std::fill(row + rest, row + width, BackgroundColor);
        for (int py = firstInner + 1; py < top + z; ++py) std::copy(row, row + width, surface_.Row(py));
        if (framed) drawLine(top);
    }
    int py = rows * z;
    if (framed && py < height) drawLine(py++);
    for (; py < height; ++py) std::fill(surface_.Row(py), surface_.Row(py) + width, BackgroundColor);
}

void View::DrawCellByCell(ProgressSink& sink) {
    surface_.Fill(BackgroundColor);
    const int columns = DrawnColumns();
    const int rows = VisibleRows();
    for (int i = 0; i < VisibleColumns(); ++i) {
        sink.SetPosition(Width() + zoom * i);
        if (i < columns)
            for (int j = 0; j < rows; ++j) DrawCell(i, j, DisplayColorAt(i, j));
    }
}

void View::ClampOffsets() {
    const int maxX = Narrowed() ? std::max(0, automaton_.cellsWide - VisibleColumns()) : Width() - VisibleColumns();
    const int maxY = Height() - VisibleRows();
    if (offsetX < 0) offsetX = 0;
    if (offsetX > maxX) offsetX = maxX;
    if (offsetY < 0) offsetY = 0;
    if (offsetY > maxY) offsetY = maxY;
}

void View::KeepRowInView(int row) {
    const int rows = VisibleRows();
    if (row < offsetY) offsetY = row;
    if (rows > 0 && row >= offsetY + rows) offsetY = row - rows + 1;
    ClampOffsets();
}

bool View::ZoomAround(int delta, int px, int py) {
    const int newZoom = zoom + delta;
    if (newZoom < MinZoom || newZoom > MaxZoom) return false;
    const int column = offsetX + px / zoom;
    const int row = offsetY + py / zoom;
    zoom = static_cast<std::uint8_t>(newZoom);
    offsetX = column - px / newZoom;
    offsetY = row - py / newZoom;
    ClampOffsets();
    return true;
}

}  // namespace brindle
