#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace brindle::test {

// The entropy in bits of states as counted.
inline double EntropyOfCounts(const std::map<int, int>& counts) {
    double total = 0, entropy = 0;
    for (const auto& [state, n] : counts) total += n;
    for (const auto& [state, n] : counts) entropy -= n / total * std::log2(n / total);
    return entropy;
}

struct ModelTimeSeries {
    double entropy = 0;
    double information = 0;
};

// The time-series measures as defined, counted column by column over rows
// of cells oldest first: a column's entropy of its states, and H(a) + H(b)
// - H(a, b) over its pairs of states `distance` generations apart, each
// averaged over the columns.
inline ModelTimeSeries MeasureModelTimeSeries(const std::vector<std::vector<std::uint8_t>>& rows,
                                              std::size_t distance) {
    const std::size_t width = rows[0].size();
    ModelTimeSeries sums;
    for (std::size_t x = 0; x < width; ++x) {
        std::map<int, int> states, a, b, ab;
        for (const auto& row : rows) ++states[row[x]];
        for (std::size_t t = 0; t + distance < rows.size(); ++t) {
            ++a[rows[t][x]];
            ++b[rows[t + distance][x]];
            ++ab[2 * rows[t][x] + rows[t + distance][x]];
        }
        sums.entropy += EntropyOfCounts(states);
        sums.information += EntropyOfCounts(a) + EntropyOfCounts(b) - EntropyOfCounts(ab);
    }
    return {sums.entropy / static_cast<double>(width), sums.information / static_cast<double>(width)};
}

}  // namespace brindle::test
