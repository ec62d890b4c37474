#include "core/far_line.h"

#include <utility>

#include "core/far_step.h"

namespace brindle {

std::optional<FarLine> FarLine::Jump(const BitRing& line, int rule, std::int64_t generation, std::int64_t steps,
                                     const std::stop_token& stop, const std::function<void()>& working,
                                     std::int64_t reach) {
    const std::int64_t work = MemoShareOfPackedSteps(line, steps);
    if (work == 0) return std::nullopt;
    MemoLine memo(rule);
    memo.SetLine(line);
    if (memo.Advance(steps, stop, work, working) != steps) return std::nullopt;
    return FarLine(State{std::move(memo), generation + steps, {}}, reach);
}

BitRing FarLine::Packed(int width) const { return PackedFromMemo(now_.memo, width, reach_); }

void FarLine::Stepping(std::int64_t generation, int rule) {
    if (now_.rules.empty() || now_.rules.back().rule != rule) now_.rules.push_back({generation, rule});
}

std::optional<BitRing> FarLine::Extended(const BitRing& line, std::int64_t generation) {
    State next = now_;
    if (!next.rules.empty() && next.rules.front().generation > next.generation) return std::nullopt;
    for (std::size_t k = 0; k < next.rules.size(); ++k) {
        const std::int64_t from = std::max(next.rules[k].generation, next.generation);
        const std::int64_t to = k + 1 < next.rules.size() ? next.rules[k + 1].generation : generation;
        if (to <= from) continue;
        next.memo.SetRule(next.rules[k].rule);
        if (next.memo.Advance(to - from) != to - from) return std::nullopt;
    }
    if (next.rules.empty() && generation != next.generation) return std::nullopt;
    const std::int64_t left = line.OutsideLeft();
    next.memo.SetCells(-left, left + line.Width() + line.OutsideRight(), line.LineWords().data());
    next.generation = generation;
    next.rules.clear();
    before_ = std::exchange(now_, std::move(next));
    return Packed(line.Width());
}

std::int64_t FarLine::GoOn(const BitRing& line, std::int64_t generation, int rule, std::int64_t steps,
                           const std::stop_token& stop, const std::function<void()>& working) {
    if (!Extended(line, generation)) return -1;
    before_.reset();
    now_.memo.SetRule(rule);
    const std::int64_t made = now_.memo.Advance(steps, stop, -1, working);
    now_.generation += made;
    return made;
}

bool FarLine::SteppedBackTo(std::int64_t generation) {
    if (generation < now_.generation) {
        if (!before_ || generation < before_->generation) return false;
        now_ = std::move(*before_);
        before_.reset();
    }
    while (!now_.rules.empty() && now_.rules.back().generation >= generation) now_.rules.pop_back();
    return true;
}

}  // namespace brindle
