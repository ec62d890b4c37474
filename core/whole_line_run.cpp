/*
 * Advances a line held either packed or as a MemoLine. The first StepOn may try the memo, and then
 * either keeps it for good or returns to packed steps; Measures reads whichever is held.
 */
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
    // Only the first call weighs the memo; tried_ keeps later calls from asking again.
    const std::int64_t share = tried_ ? 0 : MemoShareOfPackedSteps(*packed_, steps);
    tried_ = true;
    if (share > 0) {
        MemoLine memo(rule_);
        memo.SetLine(*packed_);
        done = memo.Advance(steps, stop, share, working);
        // A line too wide for the packed line to keep stays the memo's.
        const WholeLine line = memo.Measures();
        const bool fits = line.live == 0 || line.right < line.left + FarStepChoice::MostKept;
        if (done == steps || memo.LastStop() == MemoLine::Stopped::Asked || !fits) {
            memo_.emplace(std::move(memo));
            packed_.reset();
            // The line is too wide to go back, so the memo finishes the remaining steps.
            if (done < steps && memo_->LastStop() != MemoLine::Stopped::Asked)
                done += memo_->Advance(steps - done, stop, -1, working);
            return done;
        }
        // At 0 steps done, packed_ still holds the current line.
        if (done > 0) packed_ = PackedFromMemo(memo, width_, -1);
    }
    for (; done < steps; ++done) {
        // Checked every 1024 steps; the return value counts the steps really taken.
        if (done % 1024 == 0 && stop.stop_requested()) break;
        if (done % 1024 == 0 && working) working();
        packed_->Step(rule_);
    }
    return done;
}

WholeLine WholeLineRun::Measures() const { return memo_ ? memo_->Measures() : WholeLineOf(*packed_); }

}  // namespace brindle
