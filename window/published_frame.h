#pragma once

#include <QImage>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "view/offscreen_surface.h"

namespace brindle {

// The latest finished picture, handed from whoever has just redrawn the
// surface to the window's paint, which so never waits for the state lock
// (as in Qt's Mandelbrot example). The frame has a small lock of its own,
// held only to copy pixels in or to show them.
class PublishedFrame {
public:
    // Window's thread, before any run: a frame of width x height in fill.
    void Create(int width, int height, ColorValue fill);

    // By whoever has just redrawn surface, holding the state lock, on any
    // thread. Copies the surface unless one was copied less than a display
    // frame ago and force is false; the frame is then stale until the next
    // copy. Window's-thread redraws force: each is one picture the user asked
    // for. Runs do not: they publish at most once a frame, then PublishStale
    // when they end.
    void Publish(const OffscreenSurface& surface, bool force);
    void PublishStale(const OffscreenSurface& surface);

    // Window's thread: whether a frame came since the last call.
    bool TakeFresh() { return fresh_.exchange(false); }
    // Window's thread: use(frame) on the latest frame, an RGB32 image in
    // screen colours, which no publisher changes meanwhile.
    void Show(const std::function<void(const QImage& frame)>& use) const;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration DisplayFrame = std::chrono::microseconds(16667);

    // Guarded by the state lock, which every publisher holds.
    Clock::time_point lastCopy_{};
    bool stale_ = false;

    mutable std::mutex mutex_;
    QImage pixels_;
    std::atomic<bool> fresh_{false};
};

}  // namespace brindle
