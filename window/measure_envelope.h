#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "session/measure_fold.h"

namespace brindle {

// One measure of a run drawn at a bounded number of points however long the
// run goes: the generations from 0 fall into at most MaxBuckets buckets of
// Span() generations each (a power of two, doubled, with pairs of buckets
// merged, whenever the run outgrows them), and each bucket keeps its lowest
// and its highest value with their generations. A line through these, and
// on to the latest generation, reaches every extreme the run had, so that a
// quick oscillation shows as a band rather than as whichever phase a sample
// would have caught. Adding a generation costs a few comparisons. Window's
// thread only.
class MeasureEnvelope {
public:
    static constexpr int MaxBuckets = MeasureFold::ChartBuckets;

    struct Point {
        std::int64_t generation;
        double value;
    };

    void Clear();
    // A generation's value; generations come in increasing order. Inline
    // while the generation falls in a bucket there is: a full-speed run adds
    // millions a second.
    void Add(std::int64_t generation, double value) {
        const auto index = static_cast<std::size_t>(generation >> spanBits_);
        if (index >= buckets_.size()) return AddBeyond(generation, value);
        latest_ = Point{generation, value};
        buckets_[index].Take(*latest_);
    }
    // The generations a fold took, as if each were added: a fold lies in
    // one bucket, whose extremes it can only widen.
    void Add(const FoldedMeasure& folded);
    // Forgets the generations from `generation` on (the run went back).
    // Their bucket keeps those of its extremes that came before.
    void ForgetFrom(std::int64_t generation);
    // Generations a bucket covers.
    std::int64_t Span() const { return std::int64_t{1} << spanBits_; }
    // f(Point) for each bucket's lowest and highest, in generation order,
    // then the latest generation's; at most 2 * MaxBuckets + 1 points.
    // gap() comes between two points with a whole bucket of generations
    // without any value between them (a far jump measured none).
    template <class F, class G>
    void ForEachPoint(F&& f, G&& gap) const;
    template <class F>
    void ForEachPoint(F&& f) const {
        ForEachPoint(f, [] {});
    }

private:
    struct Bucket {
        Point lowest;
        Point highest;
        bool empty = true;
        void Take(const Point& point) {
            if (empty || point.value < lowest.value) lowest = point;
            if (empty || point.value > highest.value) highest = point;
            empty = false;
        }
        void Take(const Bucket& other);
    };
    // Add for a generation past the last bucket.
    void AddBeyond(std::int64_t generation, double value);
    void Widen();

    int spanBits_ = 0;  // a bucket spans 2^spanBits_ generations
    std::vector<Bucket> buckets_;
    std::optional<Point> latest_;  // none after ForgetFrom until the next Add
};

template <class F, class G>
void MeasureEnvelope::ForEachPoint(F&& f, G&& gap) const {
    std::int64_t last = -1;
    bool skipped = false;
    for (const Bucket& bucket : buckets_) {
        if (bucket.empty) {
            skipped = last >= 0;
            continue;
        }
        if (std::exchange(skipped, false)) gap();
        const bool lowestFirst = bucket.lowest.generation <= bucket.highest.generation;
        const Point& first = lowestFirst ? bucket.lowest : bucket.highest;
        const Point& second = lowestFirst ? bucket.highest : bucket.lowest;
        f(first);
        if (second.generation != first.generation) f(second);
        last = second.generation;
    }
    if (latest_ && latest_->generation > last) f(*latest_);
}

}  // namespace brindle
