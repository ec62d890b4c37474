#include "window/measure_history.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace brindle {

// The records' memory goes with them: a long run's 32 MB are not kept for
// the next.
void MeasureHistory::Clear(int width) {
    width_ = std::max(1, width);
    records_.reset();
    size_ = 0;
    stretches_.clear();
    firstDifference_ = SIZE_MAX;
    overflowed_ = false;
}

// Room for every record at once, so that growing never copies what is held;
// pages are only taken as records reach them. A run at full speed fills it
// in seconds, on the window's thread, and taking 4 KiB pages one by one
// there costs more than the records themselves: the system is asked for
// pages of 2 MiB, which it may refuse.
std::unique_ptr<MeasureHistory::Record[], MeasureHistory::FreeRecords> MeasureHistory::AllocateRecords() {
    constexpr std::size_t LargePage = std::size_t{1} << 21;
    const std::size_t bytes = (Capacity * sizeof(Record) + LargePage - 1) / LargePage * LargePage;
    void* memory = std::aligned_alloc(LargePage, bytes);
    if (memory == nullptr) throw std::bad_alloc();
    madvise(memory, bytes, MADV_HUGEPAGE);
    return std::unique_ptr<Record[], FreeRecords>(static_cast<Record*>(memory));
}

std::int64_t MeasureHistory::LatestGeneration() const {
    if (size_ == 0) return -1;
    return stretches_.back().generation + static_cast<std::int64_t>(size_ - 1 - stretches_.back().first);
}

void MeasureHistory::Add(const MeasurePoint& point) {
    if (size_ > 0 && point.generation <= LatestGeneration()) {
        ForgetFrom(point.generation);
    } else if (size_ == Capacity) {
        overflowed_ = true;
        return;
    }
    if (!records_) records_ = AllocateRecords();
    if (size_ == 0 || point.generation != LatestGeneration() + 1) stretches_.push_back({size_, point.generation});
    if (point.difference && firstDifference_ == SIZE_MAX) firstDifference_ = size_;
    records_[size_++] = {point.live, point.difference.value_or(NoDifference), point.entropy};
}

void MeasureHistory::Add(const std::vector<MeasurePoint>& points) {
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (size_ == Capacity) {
            const std::int64_t latest = LatestGeneration();
            const std::size_t from = k;
            while (k < points.size() && points[k].generation > latest) ++k;
            if (k > from) overflowed_ = true;
            if (k == points.size()) return;
        }
        Add(points[k]);
    }
}

// Keeps the generations before `generation` only. What was left out for
// want of room came after all of them, so the history is whole again.
void MeasureHistory::ForgetFrom(std::int64_t generation) {
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), generation,
                                        [](std::int64_t g, const Stretch& s) { return g < s.generation; });
    std::size_t kept = 0;
    if (after != stretches_.begin()) {
        const Stretch& within = *(after - 1);
        const std::size_t end = after != stretches_.end() ? after->first : size_;
        kept = std::min(end, within.first + static_cast<std::size_t>(generation - within.generation));
    }
    size_ = kept;
    while (!stretches_.empty() && stretches_.back().first >= kept) stretches_.pop_back();
    if (firstDifference_ >= kept) firstDifference_ = SIZE_MAX;
    overflowed_ = false;
}

MeasurePoint MeasureHistory::PointOf(const Record& record, std::int64_t generation) const {
    MeasurePoint point{generation, record.live, static_cast<double>(record.live) / width_, record.entropy, {}};
    if (record.difference != NoDifference) point.difference = record.difference;
    return point;
}

}  // namespace brindle
