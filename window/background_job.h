#pragma once

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace brindle {

// A window's work done on a thread of its own, as the atlas draws its
// thumbnails: Start stops the work under way (its result is dropped) and
// begins anew, and the window's thread takes the result once a display
// frame, handing it to `done`, and tells `progress` the share done
// meanwhile. The work sees the stop at its own progress. Destroying the job
// stops and joins the thread. Started and polled on the window's thread.
template <class Result>
class BackgroundJob {
public:
    // The work's end of one job: the share of it done, in percent, and its
    // result once made.
    struct Handover {
        std::atomic<int> percent{0};
        std::mutex mutex;
        std::optional<Result> result;
    };
    // The result, or nothing when stopped first; any thread.
    using Work = std::function<std::optional<Result>(const std::stop_token& stop, std::atomic<int>& percent)>;

    BackgroundJob(std::function<void(Result)> done, std::function<void(int percent)> progress = {})
        : done_(std::move(done)), progress_(std::move(progress)) {
        poll_.setInterval(16);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Take(); });
    }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    void Start(Work work) {
        // Assigning joins the work under way, which stops at its next progress.
        worker_ = {};
        handover_ = std::make_shared<Handover>();
        busy_ = true;
        poll_.start();
        worker_ = std::jthread([handover = handover_, work = std::move(work)](std::stop_token stop) {
            std::optional<Result> result = work(stop, handover->percent);
            if (!result) return;
            const std::lock_guard lock(handover->mutex);
            handover->result = std::move(result);
        });
    }
    // Whether a result is still to come.
    bool Busy() const { return busy_; }

private:
    void Take() {
        if (!handover_) return;
        std::optional<Result> result;
        {
            const std::lock_guard lock(handover_->mutex);
            result.swap(handover_->result);
        }
        if (!result) {
            if (progress_) progress_(handover_->percent.load());
            return;
        }
        poll_.stop();
        handover_.reset();
        busy_ = false;
        done_(std::move(*result));
    }

    std::function<void(Result)> done_;
    std::function<void(int)> progress_;
    std::shared_ptr<Handover> handover_;
    bool busy_ = false;
    QTimer poll_;
    std::jthread worker_;  // last, so that it is joined first
};

}  // namespace brindle
