/*
 * Allocates the padded pixel buffer and draws into it. Rectangles and frames all go through
 * FillRect, which clips them, so callers may pass coordinates beyond the edges.
 */
#include "view/offscreen_surface.h"

#include <algorithm>

namespace brindle {

void OffscreenSurface::Create(int width, int height, ColorValue fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    constexpr int PixelsPerLine = 64 / sizeof(ColorValue);
    // Rounds up to whole cache lines: with 4-byte pixels a line holds 16, so a width of 21 gives
    // (21 + 15) / 16 * 16 = 32.
    stride_ = (width_ + PixelsPerLine - 1) / PixelsPerLine * PixelsPerLine;
    pixels_.assign(static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_), fill);
}

void OffscreenSurface::SetPixel(int px, int py, ColorValue color) {
    if (px >= 0 && px < width_ && py >= 0 && py < height_) pixels_[Index(px, py)] = color;
}

void OffscreenSurface::FillRect(int x, int y, int width, int height, ColorValue color) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, width_);
    const int bottom = std::min(y + height, height_);
    // A rectangle wholly beside the surface would hand std::fill a reversed range; top >= bottom
    // just skips the loop.
    if (left >= right) return;
    for (int py = top; py < bottom; ++py) std::fill(Row(py) + left, Row(py) + right, color);
}

void OffscreenSurface::FrameRect(int left, int top, int right, int bottom, ColorValue color) {
    if (left >= right || top >= bottom) return;
    FillRect(left, top, right - left, 1, color);
    FillRect(left, bottom - 1, right - left, 1, color);
    FillRect(left, top, 1, bottom - top, color);
    FillRect(right - 1, top, 1, bottom - top, color);
}

}  // namespace brindle
