#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/progress_sink.h"

class QLabel;
class QProgressBar;
class QSocketNotifier;
class QWidget;

namespace brindle {

// What a reset run or a step run shows while and after it works: the
// progress bar, the step read-out and a fresh picture.
class RunUpdates : public ProgressSink {
public:
    virtual void SetStepReadout(std::int64_t generation) = 0;
    virtual void RequestRepaint() = 0;
};

// For work on the window's thread. The progress bar repaints itself, and so
// the picture under it, at once when it moves; since painting the picture
// takes the state lock, its range and position wait for Flush(), which the
// caller runs after releasing the lock. The rest takes effect at once.
class DirectRunUpdates final : public RunUpdates {
public:
    DirectRunUpdates(QProgressBar* bar, QLabel* readout, QWidget* canvas)
        : bar_(bar), readout_(readout), canvas_(canvas) {}
    void SetRange(std::int32_t low, std::int32_t high) override { range_ = {low, high}; }
    void SetPosition(std::int32_t position) override { position_ = position; }
    void SetStepReadout(std::int64_t generation) override;
    void RequestRepaint() override;
    void Flush();

private:
    QProgressBar* bar_;
    QLabel* readout_;
    QWidget* canvas_;
    std::optional<std::pair<std::int32_t, std::int32_t>> range_;
    std::optional<std::int32_t> position_;
};

// For a worker thread, which never calls Qt and never waits for the window's
// thread: updates are handed over under a mutex and the window's thread is
// woken through an eventfd that it watches, then applies them in Deliver().
// Range changes and queued calls keep their order; the latest position,
// read-out and repaint request are kept as single values, so a fast
// continuous run cannot flood the window's thread.
class QueuedRunUpdates final : public RunUpdates {
public:
    QueuedRunUpdates(QProgressBar* bar, QLabel* readout, QWidget* canvas);
    ~QueuedRunUpdates() override;
    QueuedRunUpdates(const QueuedRunUpdates&) = delete;
    QueuedRunUpdates& operator=(const QueuedRunUpdates&) = delete;

    void SetRange(std::int32_t low, std::int32_t high) override;
    void SetPosition(std::int32_t position) override;
    void SetStepReadout(std::int64_t generation) override;
    void RequestRepaint() override;
    // Runs update on the window's thread after everything queued before it.
    void Queue(std::function<void()> update);

    // On the window's thread: applies everything handed over so far. Runs
    // when the eventfd wakes the thread, and directly after joining a worker.
    void Deliver();

private:
    static constexpr std::int32_t NoPosition = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int64_t NoReadout = -1;
    void Wake();
    // Repaints at most once a frame: the picture cannot be seen faster, and
    // every repaint copies the surface under the state lock the run needs.
    void RepaintSoon();

    DirectRunUpdates direct_;
    QElapsedTimer sinceRepaint_;
    QTimer repaintTimer_;
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::atomic<bool> woken_{false};
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> delivering_;
    std::atomic<std::int32_t> position_{NoPosition};
    std::atomic<std::int64_t> readout_{NoReadout};
    std::atomic<bool> repaint_{false};
};

}  // namespace brindle
