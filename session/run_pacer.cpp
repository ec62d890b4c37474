/*
 * Computes each due time from a start and a step count, not from the time before, so rounding does
 * not build up.
 */
#include "session/run_pacer.h"

namespace brindle {

void RunPacer::Begin(Clock::time_point now) {
    start_ = now;
    startRate_ = -1;
    steps_ = 0;
}

RunPacer::Clock::time_point RunPacer::Due(Clock::time_point start, long n, int rate) {
    return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(n) / rate));
}

RunPacer::Clock::time_point RunPacer::NextStep(Clock::time_point now, int rate) {
    if (rate == 0) {
        startRate_ = 0;
        return now;
    }
    // At 10 a second with 3 steps taken, a call past 400 ms restarts the count and is due at once.
    if (rate != startRate_ || now > Due(start_, steps_ + 1, rate)) {
        start_ = now;
        startRate_ = rate;
        steps_ = 0;
    }
    return Due(start_, steps_, rate);
}

RunPacer::Clock::time_point RunPacer::NextDue() const {
    return startRate_ <= 0 ? start_ : Due(start_, steps_, startRate_);
}

}  // namespace brindle
