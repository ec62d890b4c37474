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

}  // namespace brindle
