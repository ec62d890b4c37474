#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace brindle {

// A period of a run found as the run goes (Brent's search): a number of
// generations after which the run's state comes back, so that from the
// generation it was found at on, the state at g + k * period is the state
// at g. It need not be the least period. The state is a row packed 64
// cells a word, or a row and a second one stepped beside it (a flipped
// run). Two copies of the state are all it keeps.
class PeriodSearch {
public:
    // The state at the generation the search starts from.
    void Begin(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin = {});
    // The state one generation on; the period once found, from then on.
    std::optional<std::int64_t> See(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin = {});
    std::optional<std::int64_t> Found() const { return found_; }

private:
    bool Same(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin) const;
    void Keep(std::span<const std::uint64_t> row, std::span<const std::uint64_t> twin);

    std::vector<std::uint64_t> tortoise_;
    std::size_t rowWords_ = 0;
    std::int64_t power_ = 1;
    std::int64_t distance_ = 0;
    std::optional<std::int64_t> found_;
};

}  // namespace brindle
