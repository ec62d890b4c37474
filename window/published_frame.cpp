#include "window/published_frame.h"

#include <algorithm>

namespace brindle {

namespace {

// The surface holds 0x00BBGGRR; the screen wants 0xFFRRGGBB.
QRgb ScreenColor(ColorValue color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

}  // namespace

void PublishedFrame::Create(int width, int height, ColorValue fill) {
    std::lock_guard<std::mutex> guard(mutex_);
    pixels_ = QImage(width, height, QImage::Format_RGB32);
    pixels_.fill(ScreenColor(fill));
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
        if (surface.Width() == pixels_.width() && surface.Height() == pixels_.height())
            for (int py = 0; py < pixels_.height(); ++py)
                std::transform(surface.Row(py), surface.Row(py) + surface.Width(),
                               reinterpret_cast<QRgb*>(pixels_.scanLine(py)), ScreenColor);
    }
    fresh_.store(true);
}

void PublishedFrame::PublishStale(const OffscreenSurface& surface) {
    if (stale_) Publish(surface, true);
}

void PublishedFrame::Show(const std::function<void(const QImage& frame)>& use) const {
    std::lock_guard<std::mutex> guard(mutex_);
    use(pixels_);
}

}  // namespace brindle
