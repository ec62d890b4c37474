#include "window/published_frame.h"

#include <algorithm>

namespace brindle {

void PublishedFrame::Create(int width, int height, ColorValue fill) {
    std::lock_guard<std::mutex> guard(mutex_);
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    fresh_.store(true);
}

void PublishedFrame::Publish(const OffscreenSurface& surface, bool force) {
    const Clock::time_point now = Clock::now();
    if (!force && now - lastCopy_ < DisplayFrame) {
        stale_ = true;
        return;
    }
    lastCopy_ = now;
    stale_ = false;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (surface.Width() == width_ && surface.Height() == height_)
            for (int py = 0; py < height_; ++py)
                std::copy(surface.Row(py), surface.Row(py) + width_,
                          pixels_.begin() + static_cast<std::ptrdiff_t>(py) * width_);
    }
    fresh_.store(true);
}

void PublishedFrame::PublishStale(const OffscreenSurface& surface) {
    if (stale_) Publish(surface, true);
}

// The frame holds 0x00BBGGRR; the screen wants 0xFFRRGGBB.
void PublishedFrame::CopyTo(QImage& cells) const {
    std::lock_guard<std::mutex> guard(mutex_);
    const int width = std::min(width_, cells.width());
    const int height = std::min(height_, cells.height());
    for (int py = 0; py < height; ++py) {
        const ColorValue* from = pixels_.data() + static_cast<std::size_t>(py) * static_cast<std::size_t>(width_);
        auto* to = reinterpret_cast<QRgb*>(cells.scanLine(py));
        for (int px = 0; px < width; ++px) to[px] = qRgb(RedOf(from[px]), GreenOf(from[px]), BlueOf(from[px]));
    }
}

}  // namespace brindle
