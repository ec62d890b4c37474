#include "core/line_engine.h"

#include <algorithm>
#include <span>
#include <utility>

#include "core/far_step.h"
#include "core/measures.h"
#include "core/period_search.h"

namespace brindle {

namespace {

std::span<const std::uint64_t> WordsOf(const BitRing* ring) {
    return ring ? std::span<const std::uint64_t>(ring->Words()) : std::span<const std::uint64_t>();
}

}  // namespace

LineEngine::LineEngine(BitRing line, int rule, std::int64_t generation)
    : line_(std::move(line)), rule_(rule), generation_(generation) {}

void LineEngine::SetTwin(BitRing twin) {
    twin_ = std::move(twin);
    flip_.reset();
}

void LineEngine::SetFlip(LineFlip flip) {
    twin_.reset();
    flip_ = std::move(flip);
    FlipWhenDue();
}

void LineEngine::DeferOutside(std::int64_t steps) {
    line_.DeferOutside(steps);
    if (twin_) twin_->DeferOutside(steps);
}

int LineEngine::Difference() const { return twin_ ? CountDifferences(line_.Words(), twin_->Words()) : 0; }

void LineEngine::FlipWhenDue() {
    if (!flip_ || flip_->generation != generation_) return;
    twin_ = line_;
    for (const int column : flip_->columns) twin_->SetCell(column, !twin_->Cell(column));
    flip_.reset();
}

void LineEngine::Step() {
    line_.Step(rule_);
    if (twin_) twin_->Step(rule_);
    ++generation_;
    FlipWhenDue();
}

// The line by the memo when that is the better way, then the twin as far
// (by the memo or the packed line).
std::int64_t LineEngine::JumpOpen(std::int64_t steps, const std::stop_token& stop,
                                  const std::function<void()>& working) {
    if (line_.EdgesKind() != Edges::Open) return 0;
    const std::int64_t done = StepFarByMemo(line_, rule_, steps, MemoWorkShare(line_, steps), stop, working);
    if (twin_ && done > 0) {
        const std::int64_t twinDone = StepFarByMemo(*twin_, rule_, done, MemoWorkShare(*twin_, done), stop, working);
        for (std::int64_t k = twinDone; k < done; ++k) twin_->Step(rule_);
    }
    generation_ += done;
    return done;
}

std::int64_t LineEngine::StepOn(std::int64_t generations, const std::stop_token& stop,
                                const std::function<void(std::int64_t done)>& progress, RunObserver* observer) {
    using Following = RunObserver::Following;
    // Brent's search for a period of the line and the twin together, begun
    // once the flip is made and the observer lets periods be crossed: a
    // ring's run always comes back, the unbounded line's need not.
    const bool repeats = line_.EdgesKind() != Edges::Open;
    PeriodSearch search;
    bool searching = false;
    std::optional<std::int64_t> period;
    std::int64_t done = 0;
    bool tried = false;
    while (done < generations && !stop.stop_requested()) {
        const Following following = observer ? observer->Follows(generation_) : Following::None;
        if (following == Following::None && !tried) {
            // Far on an open line, to the flip when one is due, and once
            // the flip is made, on with the twin.
            const bool toFlip = FlipPending();
            const std::int64_t until =
                toFlip ? std::min(generations, done + flip_->generation - generation_) : generations;
            const std::int64_t steps = JumpOpen(until - done, stop, [&] {
                if (progress) progress(done);
            });
            done += steps;
            FlipWhenDue();
            tried = !(toFlip && !FlipPending());
            if (steps > 0 && progress && done < generations) progress(done);
            if (done == generations) break;
            if (!tried) continue;
        }
        if (period && following != Following::Every) {
            const std::int64_t crossed = (generations - done) / *period * *period;
            done += crossed;
            generation_ += crossed;
            if (done == generations) break;
        }
        // While every generation is followed no period is crossed, nor
        // sought: a search begins afresh after.
        if (following == Following::Every) searching = false;
        const std::int64_t end = std::min(generations, done + Block);
        const bool seeking = repeats && !period;
        if (following == Following::None && !seeking && !twin_ && !FlipPending()) {
            // The line alone, as fast as it steps.
            const std::int64_t steps = end - done;
            for (std::int64_t k = 0; k < steps; ++k) line_.Step(rule_);
            generation_ += steps;
            done = end;
        }
        if (following == Following::Every && !twin_ && !FlipPending()) {
            // The line alone, each step seen: the window's measures while
            // they seek the run's cycle.
            for (; done < end; ++done) {
                line_.Step(rule_);
                ++generation_;
                observer->Stepped(*this);
            }
        }
        for (; done < end; ++done) {
            Step();
            if (following != Following::None) observer->Stepped(*this);
            if (!repeats || period || FlipPending() || following == Following::Every) continue;
            if (!searching) {
                search.Begin(line_.Words(), WordsOf(Twin()));
                searching = true;
            } else if ((period = search.See(line_.Words(), WordsOf(Twin())))) {
                ++done;
                break;
            }
        }
        if (progress && done < generations) progress(done);
    }
    if (progress && done > 0) progress(done);
    return done;
}

}  // namespace brindle
