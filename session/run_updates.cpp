#include "session/run_updates.h"

namespace brindle {

void LatestRunUpdates::SetRange(std::int32_t low, std::int32_t high) {
    range_.store(std::uint64_t{static_cast<std::uint32_t>(low)} << 32 | static_cast<std::uint32_t>(high));
}

// The positions are relaxed: each is only ever shown as the latest, and the
// join that ends a run orders its last report before the window reads it.
LatestRunUpdates::Reported LatestRunUpdates::Take() {
    Reported reported;
    if (const std::uint64_t range = range_.exchange(NoRange); range != NoRange)
        reported.range = {static_cast<std::int32_t>(range >> 32), static_cast<std::int32_t>(range & 0xFFFFFFFFu)};
    if (const std::int32_t position = position_.exchange(NoPosition); position != NoPosition)
        reported.position = position;
    if (const std::int64_t generation = readout_.exchange(NoReadout); generation != NoReadout)
        reported.stepReadout = generation;
    return reported;
}

}  // namespace brindle
