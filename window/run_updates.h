#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "core/progress_sink.h"

class QLabel;
class QProgressBar;

namespace brindle {

// What a reset run or a step run shows while and after it works besides
// the picture: the progress bar and the step read-out.
class RunUpdates : public ProgressSink {
public:
    virtual void SetStepReadout(std::int64_t generation) = 0;
};

// Keeps only the latest range, position and read-out, for the window's
// thread to show when it looks (ShowOn), at most once a display frame. Any
// thread may report; reporting never waits and never calls Qt. A fast
// continuous run therefore cannot flood the window's thread, and neither
// the catalogue nor a zoom, pan or mask redraw on the window's thread
// repaints the progress bar for every column it draws.
class LatestRunUpdates final : public RunUpdates {
public:
    void SetRange(std::int32_t low, std::int32_t high) override;
    void SetPosition(std::int32_t position) override { position_.store(position, std::memory_order_relaxed); }
    void SetStepReadout(std::int64_t generation) override { readout_.store(generation, std::memory_order_relaxed); }

    // On the window's thread: shows what was reported since the last call,
    // the range before the position.
    void ShowOn(QProgressBar* bar, QLabel* readout);

private:
    static constexpr std::uint64_t NoRange = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::int32_t NoPosition = std::numeric_limits<std::int32_t>::min();
    static constexpr std::int64_t NoReadout = -1;
    std::atomic<std::uint64_t> range_{NoRange};  // low in the high half, high in the low half
    std::atomic<std::int32_t> position_{NoPosition};
    std::atomic<std::int64_t> readout_{NoReadout};
};

}  // namespace brindle
