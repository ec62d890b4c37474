#pragma once

#include <cstdint>
#include <vector>

#include "core/measures.h"

namespace brindle {

// One measure over consecutive generations: its lowest and highest values
// with their generations (the earlier one of equal values) and its latest.
struct FoldedMeasure {
    struct Value {
        std::int64_t generation = 0;
        double value = 0;
    };
    Value lowest;
    Value highest;
    Value latest;
    bool any = false;

    void Take(std::int64_t generation, double value) {
        const Value taken{generation, value};
        if (!any || value < lowest.value) lowest = taken;
        if (!any || value > highest.value) highest = taken;
        latest = taken;
        any = true;
    }
};

// The measures of the consecutive generations from `first` to `last`,
// folded into what a chart of each measure's extremes needs: a run far
// past what the measures' export keeps is handed to the window a few dozen
// folds a frame instead of a point a generation.
//
// A chart keeps its extremes in buckets of 2^b generations from 0, b the
// least with generation >> b below ChartBuckets for every generation it
// has seen; a fold never reaches past the bucket of its first generation.
struct MeasureFold {
    static constexpr int ChartBuckets = 512;

    std::int64_t first = 0;
    MeasurePoint last;
    FoldedMeasure density;
    FoldedMeasure entropy;
    FoldedMeasure difference;  // of the generations with one

    // log2 of the span of the buckets a chart that has seen generations up
    // to `generation` has at least.
    static int SpanBits(std::int64_t generation) {
        int bits = 0;
        while ((generation >> bits) >= ChartBuckets) ++bits;
        return bits;
    }
    // Whether `point` is the next generation and lies in this fold's
    // bucket.
    bool Continues(const MeasurePoint& point) const {
        const int bits = SpanBits(point.generation);
        return point.generation == last.generation + 1 && (point.generation >> bits) == (first >> bits);
    }
    void Take(const MeasurePoint& point) {
        density.Take(point.generation, point.density);
        entropy.Take(point.generation, point.entropy);
        if (point.difference) difference.Take(point.generation, *point.difference);
        last = point;
    }
};

// `point` into the last fold, or a new one when it does not continue it.
inline void FoldInto(std::vector<MeasureFold>& folds, const MeasurePoint& point) {
    if (folds.empty() || !folds.back().Continues(point)) {
        folds.emplace_back();
        folds.back().first = point.generation;
    }
    folds.back().Take(point);
}

inline std::vector<MeasureFold> FoldsOf(const std::vector<MeasurePoint>& points) {
    std::vector<MeasureFold> folds;
    for (const MeasurePoint& point : points) FoldInto(folds, point);
    return folds;
}

}  // namespace brindle
