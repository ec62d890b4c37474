#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/bit_ring.h"
#include "core/memo_line.h"

namespace brindle {

// An open-edged run stepped on far out: the packed line steps the row and
// keeps Reach() cells each side, Reach() steps looked ahead, and the memo
// (MemoLine) keeps the whole unbounded line beside it, as it was when the
// packed line last took cells from it. Before the packed line's look-ahead
// falls to half, Extended() brings the memo to the packed line's generation
// (by the rules the steps used), gives it the cells the packed line keeps
// (painted cells and all they reached are among them: none reaches farther
// than a step a generation) and takes Reach() cells each side again. The
// line so stays the unbounded one's, however long it goes on.
//
// A step back (SteppedBackTo) may go before the memo's generation: the
// memo as it was before it last went on is kept for that, and a step back
// goes no further than a step history of fewer than Reach() / 4 steps.
class FarLine {
public:
    static constexpr std::int64_t DefaultReach = std::int64_t{1} << 16;

    // `line` (open edges, its whole line kept: no look-ahead, nothing
    // deferred) `steps` on from generation `generation` by the memo, within
    // its share of the packed line's work; none when the memo cannot take
    // it there (an irregular line), or a stop was asked for. `spent` is
    // told now and then how much of the memo's share is spent (0 to 1).
    static std::optional<FarLine> Jump(const BitRing& line, int rule, std::int64_t generation, std::int64_t steps,
                                       const std::stop_token& stop = {},
                                       const std::function<void(double spent)>& spent = {},
                                       std::int64_t reach = DefaultReach);

    std::int64_t Generation() const { return now_.generation; }
    std::int64_t Reach() const { return reach_; }
    // The packed line at Generation(): `width` cells of row, Reach() each
    // side, Reach() steps looked ahead.
    BitRing Packed(int width) const;
    // Whether `line`, stepped on from Packed() or Extended(), is to be
    // extended before its next step.
    bool Due(const BitRing& line) const {
        return line.StepsLookedAhead() >= 0 && line.StepsLookedAhead() <= reach_ / 2;
    }
    // Before the step from `generation`: the rule it uses.
    void Stepping(std::int64_t generation, int rule);
    // `line`, the packed line at `generation` with its row as the grid has
    // it, given Reach() cells each side again from the memo; none when the
    // memo could not go on (its store full).
    std::optional<BitRing> Extended(const BitRing& line, std::int64_t generation);
    // The whole line's measures at `generation`, `line` as Extended takes
    // it (the memo brought on in a copy); none as for Extended.
    std::optional<WholeLine> WholeLineAt(const BitRing& line, std::int64_t generation) const;
    // `line` at `generation` as Extended takes it, then `steps` on under
    // `rule` by the memo (a Go to further): the steps made, fewer when a
    // stop was asked for or the store ran out (the memo exact where it
    // stopped), -1 when it could not take the line; no step back before.
    std::int64_t GoOn(const BitRing& line, std::int64_t generation, int rule, std::int64_t steps,
                      const std::stop_token& stop = {}, const std::function<void()>& working = {});
    // After a step back to `generation`: the steps undone forgotten; false
    // when the memo went on from a later generation than any it kept.
    bool SteppedBackTo(std::int64_t generation);

private:
    struct Rules {
        std::int64_t generation;
        int rule;  // for the steps from `generation` to the next one's
    };
    struct State {
        MemoLine memo;
        std::int64_t generation;
        std::vector<Rules> rules;  // since `generation`
    };
    FarLine(State now, std::int64_t reach) : now_(std::move(now)), reach_(reach) {}
    // The memo brought to `generation` by the rules noted, given `line`'s
    // cells.
    std::optional<State> BroughtTo(const BitRing& line, std::int64_t generation) const;

    State now_;
    std::optional<State> before_;
    std::int64_t reach_;
};

}  // namespace brindle
