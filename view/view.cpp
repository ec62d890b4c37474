#include "view/view.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brindle {

namespace {

#if defined(__SSE2__)
// The grid is column-major and the surface row-major, so drawing at zoom 1
// is a transposition. It goes four columns by four rows at a time, so that
// both sides are read and written four cells at once.
constexpr int TileSide = 4;

__m128i ReplaceDead(__m128i cells) {
    const __m128i dead = _mm_set1_epi32(static_cast<int>(DeadColor));
    const __m128i isDead = _mm_cmpeq_epi32(cells, dead);
    return _mm_or_si128(_mm_and_si128(isDead, _mm_set1_epi32(static_cast<int>(MaskColor))),
                        _mm_andnot_si128(isDead, cells));
}

// Rows 0..3 of the four grid columns starting at source become the first four
// pixels of four surface rows starting at target; rows below maskedRows show
// dead cells in MaskColor.
void CopyTile(const ColorValue* source, int sourceStride, ColorValue* target, int targetStride, int maskedRows,
              bool stream) {
    const auto load = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + static_cast<std::size_t>(k) * sourceStride));
    };
    const __m128i c0 = load(0), c1 = load(1), c2 = load(2), c3 = load(3);
    const __m128i low01 = _mm_unpacklo_epi32(c0, c1), low23 = _mm_unpacklo_epi32(c2, c3);
    const __m128i high01 = _mm_unpackhi_epi32(c0, c1), high23 = _mm_unpackhi_epi32(c2, c3);
    const __m128i rows[TileSide] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
                                    _mm_unpacklo_epi64(high01, high23), _mm_unpackhi_epi64(high01, high23)};
    for (int k = 0; k < TileSide; ++k) {
        const __m128i row = k < maskedRows ? ReplaceDead(rows[k]) : rows[k];
        auto* to = reinterpret_cast<__m128i*>(target + static_cast<std::size_t>(k) * targetStride);
        if (stream)
            _mm_stream_si128(to, row);
        else
            _mm_storeu_si128(to, row);
    }
}
#endif

}  // namespace

void View::CreateView(int areaLeft, int areaTop, int areaWidth, int areaHeight) {
    automaton_.SetSize(areaWidth - 5, areaHeight - 5);
    viewRect.left = areaLeft + 2;
    viewRect.top = areaTop + 2;
    viewRect.right = viewRect.left + Width() - 1;
    viewRect.bottom = viewRect.top + Height() - 1;
    surface_.Create(Width(), Height(), InitialSurfaceColor);
}

ColorValue View::DisplayColorAt(int i, int j) const {
    const std::int64_t x = std::int64_t{offsetX} + i;
    const std::int64_t y = std::int64_t{offsetY} + j;
    if (!automaton_.InGrid(x, y)) return BackgroundColor;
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
    RequestRepaint();
}

bool View::DisplayedCellsInGrid() const {
    return offsetX >= 0 && offsetY >= 0 && offsetX + VisibleColumns() <= automaton_.GridColumns() &&
           offsetY + VisibleRows() <= automaton_.GridRows();
}

// At zoom 1 every pixel is a cell, so no background fill is needed. Every
// column's position is reported before any pixel is drawn.
void View::DrawAtZoomOne(ProgressSink& sink) {
#if defined(__SSE2__)
    const int width = Width();
    const int height = Height();
    const int maskedRows = showMask ? automaton_.CurrentRow() - offsetY + 1 : 0;
    const int wholeColumns = width - width % TileSide;
    const int wholeRows = height - height % TileSide;
    const int stride = automaton_.GridRows();
    for (int i = 0; i < width; ++i) sink.SetPosition(width + i);
    // Four rows at a time across the whole width: the surface is written in
    // four streams, each a row from left to right, which bypass the cache
    // when the rows are aligned; the grid's columns are read downwards, 16
    // rows a cache line, which stay cached from one band to the next.
    const bool aligned = width % TileSide == 0 && reinterpret_cast<std::uintptr_t>(surface_.Row(0)) % 16 == 0;
    for (int j = 0; j < wholeRows; j += TileSide) {
        const ColorValue* cells = &automaton_.cells[static_cast<std::size_t>(offsetX) * stride + offsetY + j];
        ColorValue* row = surface_.Row(j);
        for (int i = 0; i < wholeColumns; i += TileSide)
            CopyTile(cells + static_cast<std::size_t>(i) * stride, stride, row + i, width, maskedRows - j, aligned);
    }
    _mm_sfence();
    for (int i = 0; i < wholeColumns; ++i)
        for (int j = wholeRows; j < height; ++j) surface_.SetPixel(i, j, DisplayColorAt(i, j));
    for (int i = wholeColumns; i < width; ++i)
        for (int j = 0; j < height; ++j) surface_.SetPixel(i, j, DisplayColorAt(i, j));
#else
    DrawCellByCell(sink);
#endif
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
    const int columns = VisibleColumns();
    const int rows = VisibleRows();
    const bool framed = z > LargestUnframedZoom;
    const int cellsEnd = columns * z;  // the first pixel column right of the cells
    for (int i = 0; i < columns; ++i) sink.SetPosition(width + z * i);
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
    const int columns = VisibleColumns();
    const int rows = VisibleRows();
    for (int i = 0; i < columns; ++i) {
        sink.SetPosition(Width() + zoom * i);
        for (int j = 0; j < rows; ++j) DrawCell(i, j, DisplayColorAt(i, j));
    }
}

void View::ClampOffsets() {
    const int maxX = Width() - VisibleColumns();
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
