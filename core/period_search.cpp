#include "core/period_search.h"

#include <algorithm>

namespace brindle {

void PeriodSearch::Begin(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin) {
    Keep(row, twin);
    power_ = 1;
    distance_ = 0;
    found_.reset();
}

// Brent's stages: the tortoise waits at the start of each stage, twice as
// long as the last, while the hare walks; the hare meets it once a stage
// is longer than the period and begins past the transient.
std::optional<std::int64_t> PeriodSearch::See(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin) {
    if (found_) return found_;
    ++distance_;
    if (Same(row, twin)) {
        found_ = distance_;
    } else if (distance_ == power_) {
        Keep(row, twin);
        power_ *= 2;
        distance_ = 0;
    }
    return found_;
}

bool PeriodSearch::Same(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin) const {
    return row.size() == rowWords_ && row.size() + twin.size() == tortoise_.size() &&
           std::equal(row.begin(), row.end(), tortoise_.begin()) &&
           std::equal(twin.begin(), twin.end(), tortoise_.begin() + static_cast<std::ptrdiff_t>(rowWords_));
}

void PeriodSearch::Keep(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin) {
    rowWords_ = row.size();
    tortoise_.assign(row.begin(), row.end());
    tortoise_.insert(tortoise_.end(), twin.begin(), twin.end());
}

void StepThroughPeriods(BitRing& ring, int rule, std::int64_t steps,
                        const std::function<void(std::int64_t stepped)>& stepped) {
    // The callback is told every so many generations: a narrow step takes
    // a few nanoseconds.
    constexpr std::int64_t TellEvery = 1024;
    const bool repeats = ring.EdgesKind() != Edges::Open;
    PeriodSearch search;
    if (repeats) search.Begin(ring.Words());
    for (std::int64_t done = 0; done < steps;) {
        ring.Step(rule);
        ++done;
        if (repeats && !search.Found() && search.See(ring.Words())) {
            const std::int64_t period = *search.Found();
            done += (steps - done) / period * period;
        }
        if (stepped && (done % TellEvery == 0 || done == steps)) stepped(done);
    }
}

}  // namespace brindle
