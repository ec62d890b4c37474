#include "window/run_updates.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QLabel>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QWidget>

namespace brindle {

void DirectRunUpdates::Flush() {
    if (range_) bar_->setRange(range_->first, range_->second);
    if (position_) bar_->setValue(*position_);
    range_.reset();
    position_.reset();
}

void DirectRunUpdates::SetStepReadout(std::int64_t generation) { readout_->setText(QString::number(generation)); }

void DirectRunUpdates::RequestRepaint() { canvas_->update(); }

QueuedRunUpdates::QueuedRunUpdates(QProgressBar* bar, QLabel* readout, QWidget* canvas)
    : direct_(bar, readout, canvas), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    notifier_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, canvas, [this] { Deliver(); });
    repaintTimer_.setSingleShot(true);
    QObject::connect(&repaintTimer_, &QTimer::timeout, canvas, [this] {
        direct_.RequestRepaint();
        sinceRepaint_.start();
    });
    sinceRepaint_.start();
}

QueuedRunUpdates::~QueuedRunUpdates() {
    notifier_.reset();
    close(wakeFd_);
}

void QueuedRunUpdates::SetRange(std::int32_t low, std::int32_t high) {
    Queue([this, low, high] { direct_.SetRange(low, high); });
}

void QueuedRunUpdates::SetPosition(std::int32_t position) {
    position_.store(position);
    Wake();
}

void QueuedRunUpdates::SetStepReadout(std::int64_t generation) {
    readout_.store(generation);
    Wake();
}

void QueuedRunUpdates::RequestRepaint() {
    repaint_.store(true);
    Wake();
}

void QueuedRunUpdates::Queue(std::function<void()> update) {
    {
        std::lock_guard<std::mutex> guard(queueMutex_);
        queue_.push_back(std::move(update));
    }
    Wake();
}

// A value handed over before Wake() is seen by a Deliver() to come: Deliver()
// clears woken_ before it reads the values, so a value stored after that
// read wakes the thread again.
void QueuedRunUpdates::Wake() {
    if (woken_.load() || woken_.exchange(true)) return;
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

void QueuedRunUpdates::Deliver() {
    std::uint64_t count = 0;
    (void)!read(wakeFd_, &count, sizeof count);
    woken_.store(false);
    {
        std::lock_guard<std::mutex> guard(queueMutex_);
        delivering_.swap(queue_);
    }
    for (const auto& update : delivering_) update();
    delivering_.clear();
    if (const std::int32_t position = position_.exchange(NoPosition); position != NoPosition)
        direct_.SetPosition(position);
    if (const std::int64_t generation = readout_.exchange(NoReadout); generation != NoReadout)
        direct_.SetStepReadout(generation);
    if (repaint_.exchange(false)) RepaintSoon();
    direct_.Flush();
}

void QueuedRunUpdates::RepaintSoon() {
    constexpr qint64 FrameMilliseconds = 16;
    const qint64 wait = FrameMilliseconds - sinceRepaint_.elapsed();
    if (wait <= 0) {
        repaintTimer_.stop();
        direct_.RequestRepaint();
        sinceRepaint_.start();
    } else if (!repaintTimer_.isActive()) {
        repaintTimer_.start(static_cast<int>(wait));
    }
}

}  // namespace brindle
