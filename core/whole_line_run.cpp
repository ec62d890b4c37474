#include "core/whole_line_run.h"

#include "core/far_step.h"

namespace brindle {

WholeLineRun::WholeLineRun(const BitRing& first, int rule) : rule_(rule), width_(first.Width()), packed_(first) {
    packed_->LookAhead(-1);
}

std::int64_t WholeLineRun::StepOn(std::int64_t steps, const std::stop_token& stop,
                                  const std::function<void()>& working) {
    if (memo_) return memo_->Advance(steps, stop, -1, working);
    std::int64_t done = 0;
    if (!tried_ && steps >= FarStepChoice::FewestSteps) {
        tried_ = true;
        MemoLine memo(rule_);
        memo.SetLine(*packed_);
        done = memo.Advance(steps, stop, MemoShareOfPackedSteps(*packed_, steps), working);
        if (done == steps || memo.LastStop() == MemoLine::Stopped::Asked) {
            memo_.emplace(std::move(memo));
            packed_.reset();
            return done;
        }
        if (done > 0) packed_ = PackedFromMemo(memo, width_, -1);
    }
    for (; done < steps; ++done) {
        if (done % 1024 == 0 && stop.stop_requested()) break;
        if (done % 1024 == 0 && working) working();
        packed_->Step(rule_);
    }
    return done;
}

WholeLine WholeLineRun::Measures() const { return memo_ ? memo_->Measures() : WholeLineOf(*packed_); }

}  // namespace brindle
