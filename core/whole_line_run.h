#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "core/bit_ring.h"
#include "core/line_measures.h"
#include "core/memo_line.h"

namespace brindle {

// The whole of an open line stepped on for its measures (WholeLine), every
// cell unlike the background kept however far it spreads: by the memo
// when it takes the first steps within its share of the packed line's
// cost (FarStepChoice), from then on by the memo alone; else the packed
// line, keeping every cell, from where the memo ran out.
class WholeLineRun {
public:
    // The line as an open-edged ring keeps it (any look-ahead left aside
    // from now on), at its generation.
    WholeLineRun(const BitRing& first, int rule);

    // `steps` generations on, or fewer when `stop` is asked for; the steps
    // made. `working` is called now and then and may throw to stop.
    std::int64_t StepOn(std::int64_t steps, const std::stop_token& stop = {},
                        const std::function<void()>& working = {});
    WholeLine Measures() const;
    // Whether the memo steps the line.
    bool ByMemo() const { return memo_.has_value(); }

private:
    int rule_;
    int width_;
    bool tried_ = false;
    std::optional<MemoLine> memo_;
    std::optional<BitRing> packed_;
};

}  // namespace brindle
