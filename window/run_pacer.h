#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace brindle {

// The pace of a continuous run: full speed, or steps evenly spaced at a set
// rate. A run waiting for its next step wakes at once when it is told to
// stop, so no wait ever holds up clearing Auto, Esc or closing the window.
class RunPacer {
public:
    using Clock = std::chrono::steady_clock;

    // Steps a second, 0 for full speed. Any thread; a run takes a new rate
    // from its next step on.
    void SetRate(int stepsPerSecond);
    int Rate() const { return rate_.load(); }

    // The worker, as a run starts: its first step is due now.
    void Begin();
    // The worker, before each step: waits until the step is due. False when
    // `wanted` was found clear first.
    bool WaitForStep(const std::atomic<bool>& wanted);
    // Any thread, after clearing the run's `wanted` flag: ends a wait.
    void Wake();

    // Any thread: when the run's next step falls due as its schedule stands.
    Clock::time_point NextDue() const;

    // When step n of a run begun at `start` is due at `rate` a second.
    static Clock::time_point Due(Clock::time_point start, long n, int rate);

private:
    std::atomic<int> rate_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Where the spacing counts from and the steps since, guarded by mutex_.
    Clock::time_point start_{};
    int startRate_ = 0;
    long steps_ = 0;
};

}  // namespace brindle
