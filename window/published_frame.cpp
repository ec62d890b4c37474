#include "window/published_frame.h"

#include <algorithm>

// An AVX2 clone beside the plain one, picked when the program loads. The
// sanitizers' runtimes start after such a choice is made, so builds with
// them keep the plain one.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define BRINDLE_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#else
#define BRINDLE_AVX2_CLONE
#endif

namespace brindle {

namespace {

// The surface holds 0x00BBGGRR; the screen wants 0xFFRRGGBB. Shifts and
// masks only, so that a row converts several pixels an instruction.
QRgb ScreenColor(ColorValue color) {
    return 0xFF000000u | (color & 0xFF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

BRINDLE_AVX2_CLONE void ConvertRow(const ColorValue* from, int width, QRgb* to) {
    for (int x = 0; x < width; ++x) to[x] = ScreenColor(from[x]);
}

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
                ConvertRow(surface.Row(py), surface.Width(), reinterpret_cast<QRgb*>(pixels_.scanLine(py)));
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
