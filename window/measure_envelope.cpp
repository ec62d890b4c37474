/*
 * Files a run's values into buckets that keep their extremes, widening the buckets as the run
 * grows and cutting them back when it returns to an earlier generation. Index and span are tied by
 * spanBits_, so a change of span has to re-merge every bucket.
 */
#include "window/measure_envelope.h"

namespace brindle {

void MeasureEnvelope::Bucket::Take(const Bucket& other) {
    // An empty bucket's points mean nothing and must not be compared.
    if (other.empty) return;
    Take(other.lowest);
    Take(other.highest);
}

void MeasureEnvelope::Clear() {
    spanBits_ = 0;
    buckets_.clear();
    latest_.reset();
}

// If MaxBuckets were 4, generation 9 at span 1 would widen twice, to span 4, and land in bucket 2.
// Buckets skipped over stay empty.
void MeasureEnvelope::AddBeyond(std::int64_t generation, double value) {
    while ((generation >> spanBits_) >= MaxBuckets) Widen();
    const auto index = static_cast<std::size_t>(generation >> spanBits_);
    if (buckets_.size() <= index) buckets_.resize(index + 1);
    latest_ = Point{generation, value};
    buckets_[index].Take(*latest_);
}

// Twice the span: bucket k takes buckets 2k and 2k + 1.
void MeasureEnvelope::Widen() {
    // Merging in place works because bucket k is written only after 2k and 2k + 1 are read. Of
    // five buckets, the last has no partner and moves alone to index 2.
    for (std::size_t k = 0; 2 * k < buckets_.size(); ++k) {
        Bucket merged = buckets_[2 * k];
        if (2 * k + 1 < buckets_.size()) merged.Take(buckets_[2 * k + 1]);
        buckets_[k] = merged;
    }
    buckets_.resize((buckets_.size() + 1) / 2);
    ++spanBits_;
}

void MeasureEnvelope::Add(const FoldedMeasure& folded) {
    if (!folded.any) return;
    // Points go in by generation, since the last one added becomes latest_: highest at 10, lowest
    // at 12 and latest at 15 are added as 10, 12, 15.
    const bool lowestFirst = folded.lowest.generation <= folded.highest.generation;
    const FoldedMeasure::Value& first = lowestFirst ? folded.lowest : folded.highest;
    const FoldedMeasure::Value& second = lowestFirst ? folded.highest : folded.lowest;
    Add(first.generation, first.value);
    if (second.generation != first.generation) Add(second.generation, second.value);
    if (folded.latest.generation > second.generation) Add(folded.latest.generation, folded.latest.value);
}

void MeasureEnvelope::ForgetFrom(std::int64_t generation) {
    latest_.reset();
    const auto index = static_cast<std::size_t>(generation >> spanBits_);
    if (index >= buckets_.size()) return;
    buckets_.resize(index + 1);
    Bucket& bucket = buckets_[index];
    Bucket kept;
    // At span 4, forgetting from 6 cuts into bucket 1: a lowest from 5 stays and becomes both
    // extremes, a highest from 7 goes.
    for (const Point& extreme : {bucket.lowest, bucket.highest})
        if (!bucket.empty && extreme.generation < generation) kept.Take(extreme);
    bucket = kept;
}

}  // namespace brindle
