#pragma once

#include <QImage>
#include <atomic>
#include <functional>
#include <mutex>

#include "session/run_engine.h"
#include "view/offscreen_surface.h"

namespace brindle {

// The latest finished picture, handed from whoever has just drawn the
// surface (a run's worker, or the window's thread between runs) to the
// window's paint, which so never waits for a step (as in Qt's Mandelbrot
// example). The frame has a small lock of its own, held only to copy pixels
// in or out.
class PublishedFrame final : public FrameSink {
public:
    // Window's thread, between runs: a frame of width x height in fill.
    void Create(int width, int height, ColorValue fill) override;

    // Copies the surface in screen colours; a surface of another size than
    // the frame's is not shown.
    void Publish(const OffscreenSurface& surface) override;

    // Window's thread: whether a frame came since the last call.
    bool TakeFresh() { return fresh_.exchange(false); }
    // Window's thread: use(frame) on the latest frame, an RGB32 image in
    // screen colours, which no publisher changes meanwhile.
    void Show(const std::function<void(const QImage& frame)>& use) const;
    // Window's thread: the latest frame in the surface's own colours, as the
    // surface was when it was published.
    void CopyTo(OffscreenSurface& surface) const override;

private:
    mutable std::mutex mutex_;
    QImage pixels_;
    std::atomic<bool> fresh_{false};
};

}  // namespace brindle
