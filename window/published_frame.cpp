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
// masks only, so that a row converts several pixels an instruction. The
// swap of red and blue is its own inverse.
constexpr std::uint32_t SwapRedBlue(std::uint32_t color) {
    return (color & 0xFF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

QRgb ScreenColor(ColorValue color) { return 0xFF000000u | SwapRedBlue(color); }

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

void PublishedFrame::Publish(const OffscreenSurface& surface) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (surface.Width() != pixels_.width() || surface.Height() != pixels_.height()) return;
        for (int py = 0; py < pixels_.height(); ++py)
            ConvertRow(surface.Row(py), surface.Width(), reinterpret_cast<QRgb*>(pixels_.scanLine(py)));
    }
    fresh_.store(true);
}

void PublishedFrame::Show(const std::function<void(const QImage& frame)>& use) const {
    std::lock_guard<std::mutex> guard(mutex_);
    use(pixels_);
}

void PublishedFrame::CopyTo(OffscreenSurface& surface) const {
    std::lock_guard<std::mutex> guard(mutex_);
    if (surface.Width() != pixels_.width() || surface.Height() != pixels_.height())
        surface.Create(pixels_.width(), pixels_.height(), 0);
    for (int py = 0; py < pixels_.height(); ++py) {
        const auto* from = reinterpret_cast<const QRgb*>(pixels_.constScanLine(py));
        ColorValue* to = surface.Row(py);
        for (int px = 0; px < pixels_.width(); ++px) to[px] = SwapRedBlue(from[px] & 0x00FFFFFFu);
    }
}

}  // namespace brindle
