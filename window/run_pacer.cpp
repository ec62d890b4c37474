#include "window/run_pacer.h"

namespace brindle {

void RunPacer::SetRate(int stepsPerSecond) {
    rate_.store(stepsPerSecond < 0 ? 0 : stepsPerSecond);
    Wake();
}

void RunPacer::Begin() {
    std::lock_guard<std::mutex> guard(mutex_);
    start_ = Clock::now();
    startRate_ = rate_.load();
    steps_ = 0;
}

RunPacer::Clock::time_point RunPacer::NextDue() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return startRate_ == 0 ? start_ : Due(start_, steps_, startRate_);
}

RunPacer::Clock::time_point RunPacer::Due(Clock::time_point start, long n, int rate) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(n) / rate));
}

// A run that has fallen behind (a step slower than the rate) or whose rate
// has changed counts afresh from now, so it never hurries to catch up. A
// rate changed during a wait starts the wait again at the new rate.
bool RunPacer::WaitForStep(const std::atomic<bool>& wanted) {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        const int rate = rate_.load();
        if (rate == 0 || !wanted.load()) return wanted.load();
        const Clock::time_point now = Clock::now();
        if (rate != startRate_ || now > Due(start_, steps_ + 1, rate)) {
            start_ = now;
            startRate_ = rate;
            steps_ = 0;
        }
        const bool interrupted =
            wake_.wait_until(guard, Due(start_, steps_, rate), [&] { return !wanted.load() || rate_.load() != rate; });
        if (interrupted) continue;
        ++steps_;
        return wanted.load();
    }
}

void RunPacer::Wake() {
    { std::lock_guard<std::mutex> guard(mutex_); }
    wake_.notify_all();
}

}  // namespace brindle
