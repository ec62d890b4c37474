/*
 * Lets a test look back at progress reports; ranges and positions go to separate lists, so the
 * order between the two kinds is not kept.
 */
#pragma once

#include <utility>
#include <vector>

#include "core/color.h"
#include "core/progress_sink.h"

namespace brindle {

// Keeps every progress report, in order.
struct RecordingSink : ProgressSink {
    void SetRange(std::int32_t low, std::int32_t high) override { ranges.push_back({low, high}); }
    void SetPosition(std::int32_t position) override { positions.push_back(position); }
    std::vector<std::pair<int, int>> ranges;
    std::vector<int> positions;
};

inline constexpr ColorValue Red = MakeColor(255, 0, 0);

}  // namespace brindle
