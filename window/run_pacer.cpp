#include "window/run_pacer.h"

namespace brindle {

void RunPacer::SetRate(int stepsPerSecond) {
    rate_.store(stepsPerSecond < 0 ? 0 : stepsPerSecond);
    Wake();
}

void RunPacer::Begin() {
    start_ = Clock::now();
    startRate_ = rate_.load();
    steps_ = 0;
}

RunPacer::Clock::time_point RunPacer::Due(Clock::time_point start, long n, int rate) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(n) / rate));
}

// A run that has fallen behind (a step slower than the rate) or whose rate
// has changed counts afresh from now, so it never hurries to catch up.
bool RunPacer::WaitForStep(const std::atomic<bool>& wanted) {
    const int rate = rate_.load();
    if (rate == 0) return wanted.load();
    Clock::time_point due = Due(start_, steps_, rate);
    const Clock::time_point now = Clock::now();
    if (rate != startRate_ || now > Due(start_, steps_ + 1, rate)) {
        start_ = now;
        startRate_ = rate;
        steps_ = 0;
        due = now;
    }
    std::unique_lock<std::mutex> guard(mutex_);
    const bool stopped = wake_.wait_until(guard, due, [&] { return !wanted.load() || rate_.load() != rate; });
    if (stopped && wanted.load()) return WaitForStep(wanted);  // the rate changed
    if (stopped) return false;
    ++steps_;
    return wanted.load();
}

void RunPacer::Wake() {
    { std::lock_guard<std::mutex> guard(mutex_); }
    wake_.notify_all();
}

}  // namespace brindle
