#pragma once

#include <chrono>

namespace brindle {

// The schedule of a continuous run's steps: at full speed each step is due
// at once; at a set rate the steps are evenly spaced. A run that has fallen
// behind (a step slower than its rate) or whose rate has changed counts
// afresh from then, so it never hurries through the steps it missed.
// Plain arithmetic on the times it is given; the run waits.
class RunPacer {
public:
    using Clock = std::chrono::steady_clock;

    // As a run starts at `now`: its first step is due at once.
    void Begin(Clock::time_point now);
    // When the next step is due at `rate` steps a second (0: full speed), as
    // seen at `now`.
    Clock::time_point NextStep(Clock::time_point now, int rate);
    // A step was taken.
    void Stepped() { ++steps_; }
    // When the next step falls due as the schedule stands.
    Clock::time_point NextDue() const;

    // When step n of a run begun at `start` is due at `rate` a second.
    static Clock::time_point Due(Clock::time_point start, long n, int rate);

private:
    Clock::time_point start_{};
    int startRate_ = 0;
    long steps_ = 0;
};

}  // namespace brindle
