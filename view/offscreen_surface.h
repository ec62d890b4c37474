#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "core/color.h"

namespace brindle {

// Memory that starts on a cache line.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t Alignment{64};
    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), Alignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, Alignment); }
    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

// The picture in memory: width x height ColorValues, row after row, so that
// pixel (px, py) is element py * Stride() + px and each pixel's bytes are
// R, G, B, 0. Every row starts on a cache line, so that whole lines of it
// can be written at once. Every drawing operation is clipped to the surface.
class OffscreenSurface {
public:
    // Allocates the pixels once; later drawing allocates nothing.
    void Create(int width, int height, ColorValue fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Elements from one row to the next: the width rounded up to a cache line.
    int Stride() const { return stride_; }
    ColorValue Pixel(int px, int py) const { return pixels_[Index(px, py)]; }
    const ColorValue* Row(int py) const { return pixels_.data() + Index(0, py); }
    ColorValue* Row(int py) { return pixels_.data() + Index(0, py); }

    void SetPixel(int px, int py, ColorValue color);
    // Every pixel with x <= px < x + width and y <= py < y + height.
    void FillRect(int x, int y, int width, int height, ColorValue color);
    // The one-pixel border of (left, top, right, bottom), right and bottom
    // exclusive.
    void FrameRect(int left, int top, int right, int bottom, ColorValue color);
    void Fill(ColorValue color) { FillRect(0, 0, width_, height_, color); }

private:
    std::size_t Index(int px, int py) const {
        return static_cast<std::size_t>(py) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(px);
    }

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::vector<ColorValue, CacheLineAllocator<ColorValue>> pixels_;
};

}  // namespace brindle
