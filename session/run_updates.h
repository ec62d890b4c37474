#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "core/progress_sink.h"

namespace brindle {

// What a reset, a step or a redraw shows besides the picture: the progress
// bar and the step read-out.
class RunUpdates : public ProgressSink {
public:
    virtual void SetStepReadout(std::int64_t generation) = 0;
};

// Keeps only the latest range, position and read-out, for the window's
// thread to take when it looks, at most once a display frame. Any thread
// may report; reporting never waits. A fast run therefore cannot flood the
// window's thread, and a redraw's column-by-column progress is shown once,
// where it ended.
class LatestRunUpdates final : public RunUpdates {
public:
    void SetRange(std::int32_t low, std::int32_t high) override;
    void SetPosition(std::int32_t position) override { position_.store(position, std::memory_order_relaxed); }
    void SetStepReadout(std::int64_t generation) override { readout_.store(generation, std::memory_order_relaxed); }

    // What was reported since the last call; the range goes before the
    // position.
    struct Reported {
        std::optional<std::pair<std::int32_t, std::int32_t>> range;
        std::optional<std::int32_t> position;
        std::optional<std::int64_t> stepReadout;
    };
    Reported Take();

private:
    static constexpr std::uint64_t NoRange = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::int32_t NoPosition = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int64_t NoReadout = -1;
    std::atomic<std::uint64_t> range_{NoRange};  // low in the high half, high in the low half
    std::atomic<std::int32_t> position_{NoPosition};
    std::atomic<std::int64_t> readout_{NoReadout};
};

}  // namespace brindle
