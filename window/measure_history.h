#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/measures.h"
#include "session/measure_track.h"

namespace brindle {

// Every generation's measures since the last reset, exactly, for the
// measures panel's "Export...". A generation takes 16 bytes (live,
// difference and entropy; the density is live / width again), and the
// history holds at most Capacity generations, 32 MB: a run at full speed
// passes that in seconds, and beyond it the history stops growing and says
// so, while the chart goes on following the run. Window's thread only.
class MeasureHistory {
public:
    // As many as the session hands on as points from a reset.
    static constexpr std::size_t Capacity = MeasureTrack::ExactPoints;

    // Forgets every generation: a reset of a row `width` cells wide.
    void Clear(int width);
    // The next generation of the run. A generation at or before the latest
    // one held replaces the history from there on (the run went back); a
    // generation further on than the next starts a new stretch after a gap.
    void Add(const MeasurePoint& point);
    // A frame's generations in order, each as Add takes it; once the
    // history is full, those that follow the latest one held are passed
    // over together.
    void Add(const std::vector<MeasurePoint>& points);
    // Generations after the latest one held came without their points:
    // the history says it left some out.
    void LeaveOut() { overflowed_ = true; }

    int Width() const { return width_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Generations have been left out because the history was full.
    bool Overflowed() const { return overflowed_; }
    // Some generation held has a difference: a column was flipped.
    bool HasDifference() const { return firstDifference_ < size_; }
    // The latest generation held; -1 when none is.
    std::int64_t LatestGeneration() const;

    // f(const MeasurePoint&) for every generation held, in order.
    template <class F>
    void ForEach(F&& f) const;

private:
    // live and difference as they came; NoDifference when a generation has none.
    struct Record {
        std::int32_t live;
        std::int32_t difference;
        double entropy;
    };
    static constexpr std::int32_t NoDifference = -1;
    // The records from `first` on are consecutive generations from
    // `generation`, up to the next stretch's first record.
    struct Stretch {
        std::size_t first;
        std::int64_t generation;
    };
    struct FreeRecords {
        void operator()(Record* records) const { std::free(records); }
    };
    static std::unique_ptr<Record[], FreeRecords> AllocateRecords();
    void ForgetFrom(std::int64_t generation);
    MeasurePoint PointOf(const Record& record, std::int64_t generation) const;

    int width_ = 1;
    std::unique_ptr<Record[], FreeRecords> records_;  // room for Capacity, from the first Add
    std::size_t size_ = 0;
    std::vector<Stretch> stretches_;
    std::size_t firstDifference_ = SIZE_MAX;
    bool overflowed_ = false;
};

template <class F>
void MeasureHistory::ForEach(F&& f) const {
    for (std::size_t s = 0; s < stretches_.size(); ++s) {
        const std::size_t end = s + 1 < stretches_.size() ? stretches_[s + 1].first : size_;
        for (std::size_t k = stretches_[s].first; k < end; ++k)
            f(PointOf(records_[k], stretches_[s].generation + static_cast<std::int64_t>(k - stretches_[s].first)));
    }
}

}  // namespace brindle
