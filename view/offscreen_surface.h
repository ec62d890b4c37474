#pragma once

#include <cstdint>
#include <vector>

#include "core/color.h"

namespace brindle {

// The picture in memory: width x height ColorValues, row after row, so that
// pixel (px, py) is element py * width + px and each pixel's bytes are
// R, G, B, 0. Every drawing operation is clipped to the surface.
class OffscreenSurface {
public:
    // Allocates the pixels once; later drawing allocates nothing.
    void Create(int width, int height, ColorValue fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    ColorValue Pixel(int px, int py) const { return pixels_[Index(px, py)]; }
    const ColorValue* Row(int py) const { return pixels_.data() + Index(0, py); }
    ColorValue* Row(int py) { return pixels_.data() + Index(0, py); }
    const ColorValue* Data() const { return pixels_.data(); }

    void SetPixel(int px, int py, ColorValue color);
    // Every pixel with x <= px < x + width and y <= py < y + height.
    void FillRect(int x, int y, int width, int height, ColorValue color);
    // The one-pixel border of (left, top, right, bottom), right and bottom
    // exclusive.
    void FrameRect(int left, int top, int right, int bottom, ColorValue color);
    void Fill(ColorValue color) { FillRect(0, 0, width_, height_, color); }

private:
    std::size_t Index(int px, int py) const {
        return static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(px);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<ColorValue> pixels_;
};

}  // namespace brindle
