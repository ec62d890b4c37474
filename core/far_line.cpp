/*
 * Keeps a memoised copy of an unbounded line to go with the packed line that the caller steps.
 * Jump makes the first state and Stepping notes the rule changes after it. Extended, WholeLineAt
 * and GoOn replay those notes through BroughtTo, which then overwrites the middle of the replayed
 * line with the packed line's exact cells. BroughtTo works on a copy, so a failed replay leaves
 * the kept state alone. One earlier state stays for SteppedBackTo.
 */
#include "core/far_line.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/far_step.h"

namespace brindle {

namespace {

// Cells `first` to first + count - 1 of `words`, packed from bit 0.
std::vector<std::uint64_t> CellsFrom(const std::vector<std::uint64_t>& words, std::int64_t first, std::int64_t count) {
    std::vector<std::uint64_t> cells(static_cast<std::size_t>((count + 63) / 64), 0);
    for (std::int64_t k = 0; k < count; ++k)
        if (PackedCell(words.data(), static_cast<int>(first + k)))
            SetPackedCell(cells.data(), static_cast<int>(k), true);
    return cells;
}

}  // namespace

std::optional<FarLine> FarLine::Jump(const BitRing& line, int rule, std::int64_t generation, std::int64_t steps,
                                     const std::stop_token& stop, const std::function<void(double spent)>& spent,
                                     std::int64_t reach) {
    // The share is asked for without the landing test, since Packed takes no more than reach_
    // cells a side from the memo.
    const std::int64_t work = MemoShareOfPackedSteps(line, steps);
    if (work == 0) return std::nullopt;
    MemoLine memo(rule);
    memo.SetLine(line);
    const auto working = [&] {
        if (spent) spent(static_cast<double>(memo.WorkDone()) / static_cast<double>(work));
    };
    if (memo.Advance(steps, stop, work, working) != steps) return std::nullopt;
    return FarLine(State{std::move(memo), generation + steps, {}}, reach);
}

BitRing FarLine::Packed(int width) const { return PackedFromMemo(now_.memo, width, reach_); }

void FarLine::Stepping(std::int64_t generation, int rule) {
    if (now_.rules.empty() || now_.rules.back().rule != rule) now_.rules.push_back({generation, rule});
}

std::optional<BitRing> FarLine::Extended(const BitRing& line, std::int64_t generation) {
    auto next = BroughtTo(line, generation);
    if (!next) return std::nullopt;
    // The state exchanged out keeps its rule notes, so after a step back the replay can start from
    // it again.
    before_ = std::exchange(now_, std::move(*next));
    return Packed(line.Width());
}

std::optional<WholeLine> FarLine::WholeLineAt(const BitRing& line, std::int64_t generation) const {
    const auto brought = BroughtTo(line, generation);
    if (!brought) return std::nullopt;
    return brought->memo.Measures();
}

std::optional<FarLine::State> FarLine::BroughtTo(const BitRing& line, std::int64_t generation) const {
    State next = now_;
    if (!next.rules.empty() && next.rules.front().generation > next.generation) return std::nullopt;
    for (std::size_t k = 0; k < next.rules.size(); ++k) {
        // With the memo at 100, rule 30 noted at 100 and rule 90 at 150, a call for 180 makes 50
        // steps under 30, then 30 under 90.
        const std::int64_t from = std::max(next.rules[k].generation, next.generation);
        const std::int64_t to = k + 1 < next.rules.size() ? next.rules[k + 1].generation : generation;
        if (to <= from) continue;
        next.memo.SetRule(next.rules[k].rule);
        if (next.memo.Advance(to - from) != to - from) return std::nullopt;
    }
    if (next.rules.empty() && generation != next.generation) return std::nullopt;
    // The cells the line's look-ahead keeps exact; those it keeps beyond
    // may be some steps old.
    const std::int64_t look = line.StepsLookedAhead() < 0 ? INT64_MAX : line.StepsLookedAhead();
    // A line with 40,000 cells outside and 30,000 steps left to look ahead gives 30,000 from that
    // side; the memo's own replayed cells stand beyond them.
    const std::int64_t left = std::min<std::int64_t>(line.OutsideLeft(), look);
    const std::int64_t count = left + line.Width() + std::min<std::int64_t>(line.OutsideRight(), look);
    const std::vector<std::uint64_t> cells = CellsFrom(line.LineWords(), line.OutsideLeft() - left, count);
    next.memo.SetCells(-left, count, cells.data());
    next.generation = generation;
    next.rules.clear();
    return next;
}

std::int64_t FarLine::GoOn(const BitRing& line, std::int64_t generation, int rule, std::int64_t steps,
                           const std::stop_token& stop, const std::function<void()>& working) {
    if (!Extended(line, generation)) return -1;
    // Dropping the earlier state keeps SteppedBackTo from going behind this advance.
    before_.reset();
    now_.memo.SetRule(rule);
    const std::int64_t made = now_.memo.Advance(steps, stop, -1, working);
    now_.generation += made;
    return made;
}

// A rule noted at the target generation goes too, because the step from there is yet to be made:
// going back to 150 drops the notes at 150 and later.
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
