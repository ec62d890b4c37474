#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/edges.h"
#include "tests/support/edges_model.h"

namespace brindle::test {

// A run's rows with the cells a step reads beyond their ends, cell by cell
// from the edges' model. Open edges: a model two columns wider looks at
// the same unbounded line, so its end columns are the cells beyond ours.
class MeasuresRun {
public:
    MeasuresRun(std::vector<std::uint8_t> row, Edges edges)
        : width_(static_cast<int>(row.size())), edges_(edges), model_(Widened(std::move(row), edges), edges) {}

    void Step(int rule) { model_.Step(rule); }

    int Width() const { return width_; }
    // Column x of the row, x from -1 (the cell left of column 0) to W (the
    // cell right of column W-1).
    bool At(int x) const {
        if (edges_ == Edges::Open) return model_.Cell(x + 1);
        if (x >= 0 && x < width_) return model_.Cell(x);
        const bool leftSide = x < 0;
        switch (edges_) {
            case Edges::Ring:
                return model_.Cell(leftSide ? width_ - 1 : 0);
            case Edges::Dead:
                return false;
            case Edges::Live:
                return true;
            case Edges::Mirror:
                return model_.Cell(leftSide ? 0 : width_ - 1);
            case Edges::Open:
                break;
        }
        return false;
    }
    // Flips column x of the row, the rest of the line as it is.
    void FlipCell(int x) { model_.FlipCell(edges_ == Edges::Open ? x + 1 : x); }
    std::vector<std::uint8_t> Row() const {
        std::vector<std::uint8_t> row(width_);
        for (int x = 0; x < width_; ++x) row[x] = At(x);
        return row;
    }

private:
    static std::vector<std::uint8_t> Widened(std::vector<std::uint8_t> row, Edges edges) {
        if (edges != Edges::Open) return row;
        row.insert(row.begin(), 0);
        row.push_back(0);
        return row;
    }
    int width_;
    Edges edges_;
    EdgesModel model_;
};

struct ModelMeasures {
    int live = 0;
    double density = 0;
    double entropy = 0;
};

// Live cells, their share, and the entropy of the W neighbourhoods
// (At(x-1), At(x), At(x+1)) counted one by one.
inline ModelMeasures MeasureModelRow(const MeasuresRun& run) {
    const int width = run.Width();
    int counts[8] = {};
    ModelMeasures measures;
    for (int x = 0; x < width; ++x) {
        measures.live += run.At(x);
        ++counts[4 * run.At(x - 1) + 2 * run.At(x) + run.At(x + 1)];
    }
    measures.density = static_cast<double>(measures.live) / width;
    for (const int n : counts) {
        if (n == 0) continue;
        const double p = static_cast<double>(n) / width;
        measures.entropy -= p * std::log2(p);
    }
    return measures;
}

inline int ModelDifferences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int differences = 0;
    for (std::size_t x = 0; x < a.size(); ++x) differences += a[x] != b[x];
    return differences;
}

// The cycle by brute force: every row kept, the first one seen again ends
// it. Transient and period, when the repeat is among `generations` rows.
inline std::optional<std::pair<std::int64_t, std::int64_t>> ModelCycle(MeasuresRun run, int rule,
                                                                       std::int64_t generations) {
    std::map<std::vector<std::uint8_t>, std::int64_t> seen;
    for (std::int64_t generation = 0; generation < generations; ++generation) {
        if (generation > 0) run.Step(rule);
        const auto [at, fresh] = seen.emplace(run.Row(), generation);
        if (!fresh) return std::pair{at->second, generation - at->second};
    }
    return std::nullopt;
}

}  // namespace brindle::test
