#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/bit_ring.h"
#include "core/edges.h"

namespace brindle {

// What one generation of a run measures, for a row of W cells:
// - live: its live cells; density: live / W;
// - entropy: the Shannon entropy in bits (0 to 3) of its W neighbourhoods
//   (left, self, right) as the next step reads them, the cells beyond the
//   ends as the edges give them.
struct RowMeasures {
    int live = 0;
    double density = 0;
    double entropy = 0;
};

// The measures of one generation of a run as a run's table (brindle-measure,
// the window's measures panel) holds them; difference: the columns in which
// the run differs from the same run with one column of its first row
// flipped, when a column is flipped.
struct MeasurePoint {
    std::int64_t generation = 0;
    int live = 0;
    double density = 0;
    double entropy = 0;
    std::optional<int> difference;
};

// The entropy's terms p log2 p, p = n / W, for every count n of a row's W
// neighbourhoods, made once for a width: a row's entropy is then eight
// lookups instead of eight logarithms, to the last bit the same.
class EntropyTerms {
public:
    explicit EntropyTerms(int width = 1);
    int Width() const { return static_cast<int>(terms_.size()) - 1; }
    double operator[](std::int64_t n) const { return terms_[static_cast<std::size_t>(n)]; }

private:
    std::vector<double> terms_;
};

// The measures of a row packed as BitRing::Words packs it, `left` the cell
// a step reads left of column 0 and `right` the one right of column W-1;
// with `terms` for its width, its entropy from them.
RowMeasures MeasureRow(const std::vector<std::uint64_t>& words, int width, bool left, bool right,
                       const EntropyTerms* terms = nullptr);
// The measures of the ring's row, its neighbours beyond the ends as its
// edges give them.
RowMeasures MeasureRow(const BitRing& ring, const EntropyTerms* terms = nullptr);

// The columns in which two rows of the same width differ.
int CountDifferences(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

// Row transient + period equals row transient, for the smallest transient
// >= 0 and period >= 1 (generations counted from the row a search starts
// from).
struct Cycle {
    std::int64_t transient = 0;
    std::int64_t period = 0;
    bool operator==(const Cycle&) const = default;
};

// The cycle of a run from `start` under rule, when its row transient +
// period is among the first `generations` generations (0 .. generations-1);
// found in constant memory (Brent's algorithm: a few rows, never the run).
// The start's edges must not be open: an unbounded line need never repeat.
// `stepped` is told now and then how many steps the search has taken; it
// may throw to stop.
std::optional<Cycle> FindCycle(const BitRing& start, int rule, std::int64_t generations,
                               const std::function<void(std::int64_t steps)>& stepped = {});

// A cycle search that follows a run as it is stepped elsewhere (the
// window's run): it is shown each row in turn. The first FingerprintedRows
// rows are kept as 64-bit fingerprints, so that a cycle closing among them
// (transient + period < FingerprintedRows, counted from Begin) is found at
// the very row that closes it; a fingerprint that matches is confirmed by
// stepping the start row again, so a collision never reports a wrong
// cycle. Past them, Brent's search (a few rows) finds any cycle, at the
// latest by the time the run has gone twice as far.
class CycleWatch {
public:
    static constexpr std::int64_t FingerprintedRows = std::int64_t{1} << 16;
    // Twice the rows, so that the table is never more than half full: 2 MB.
    static constexpr std::size_t FingerprintSlots = 2 * FingerprintedRows;

    // Watches a run under rule and edges (not open) from this row, which is
    // generation `generation` of the run.
    void Begin(const std::vector<std::uint64_t>& row, int width, Edges edges, int rule, std::int64_t generation);
    // The row of the next generation; the cycle once found, its transient
    // counted as a generation of the run (from the row Begin was given, the
    // rows before found by stepping from it again).
    std::optional<Cycle> See(const std::vector<std::uint64_t>& row) {
        if (!watching_ || found_) return found_;
        ++period_;
        ++seen_;
        // Most rows, once the fingerprints are all taken: neither the
        // tortoise's row nor the end of a stage.
        if (fingerprinted_ >= FingerprintedRows && period_ != power_ && !SameRow(row, tortoise_)) return std::nullopt;
        return SeeFurther(row);
    }
    // Stops watching until the next Begin (a painted cell, a rule changed).
    void End();
    bool Watching() const { return watching_; }

private:
    // Brent's search as FindCycle runs it, one hare step a row: the
    // tortoise's row, the hare's distance from it and the stage's length.
    bool watching_ = false;
    int width_ = 1;
    Edges edges_ = Edges::Ring;
    int rule_ = 0;
    std::int64_t generation_ = 0;
    std::vector<std::uint64_t> start_;
    std::vector<std::uint64_t> tortoise_;
    std::int64_t power_ = 1;
    std::int64_t period_ = 0;
    std::int64_t seen_ = 0;  // rows seen since Begin
    std::optional<Cycle> found_;

    // Open addressing: fingerprint (0: an empty slot) and the row's place
    // since Begin.
    struct Fingerprint {
        std::uint64_t key = 0;
        std::int64_t seen = 0;
    };
    // Two rows of a run almost always differ in their first word: looked
    // at before the rest.
    static bool SameRow(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
        return a.size() == b.size() && (a.empty() || a[0] == b[0]) && a == b;
    }
    // See's row when it may close the cycle or end a stage.
    std::optional<Cycle> SeeFurther(const std::vector<std::uint64_t>& row);
    void ClearFingerprints();
    // The place of an earlier row equal to `row`, now that `row` is the
    // seen_-th; kept otherwise, while there is room.
    std::optional<std::int64_t> MatchOrKeep(const std::vector<std::uint64_t>& row);
    std::vector<Fingerprint> fingerprints_;
    std::int64_t fingerprinted_ = 0;
};

}  // namespace brindle
