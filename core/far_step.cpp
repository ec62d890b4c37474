/*
 * Decides whether a long run of an open line is worth giving to the memo, and carries it out. The
 * share is a small fraction of the packed line's estimated cost, or zero when the jump is short or
 * the pattern irregular. StepFarByMemo loads the ring into a memo, advances it within the work it
 * is given and rebuilds the ring from the result.
 */
#include "core/far_step.h"

#include <algorithm>
#include <limits>

namespace brindle {

bool MemoCanLand(const BitRing& ring, std::int64_t steps) {
    if (ring.EdgesKind() != Edges::Open || ring.DefersOutside() || steps < 1) return false;
    const std::int64_t lookAhead = ring.StepsLookedAhead();
    if (lookAhead >= 0 && steps > lookAhead) return false;
    const std::int64_t outside = std::max(ring.OutsideLeft(), ring.OutsideRight());
    // The outside grows by at most one cell a step and need not exceed the look-ahead left: 100
    // cells outside and a look-ahead of 1000 give min(400, 700) = 400 after 600 steps.
    const std::int64_t keptAfter = lookAhead < 0 ? outside + steps : std::min(lookAhead - steps, outside + steps);
    return keptAfter <= FarStepChoice::MostKept;
}

std::int64_t MemoWorkShare(const BitRing& ring, std::int64_t steps) {
    if (!MemoCanLand(ring, steps)) return 0;
    return MemoShareOfPackedSteps(ring, steps);
}

namespace {

// Judged by the first 2 * FewWords words.
bool Irregular(const std::vector<std::uint64_t>& line) {
    if (line.size() <= FarStepChoice::FewWords) return false;
    std::vector<std::uint64_t> words(
        line.begin(), line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), 2 * FarStepChoice::FewWords)));
    std::sort(words.begin(), words.end());
    const auto distinct = static_cast<std::size_t>(std::unique(words.begin(), words.end()) - words.begin());
    return distinct * 2 > words.size();
}

}  // namespace

std::int64_t MemoShareOfPackedSteps(const BitRing& ring, std::int64_t steps) {
    if (ring.EdgesKind() != Edges::Open || steps < FarStepChoice::FewestSteps || Irregular(ring.LineWords())) return 0;
    const std::int64_t lookAhead = ring.StepsLookedAhead();
    // Both sides grow a cell a step, so over the whole jump they add steps cells on average; a
    // shorter look-ahead caps that.
    const double cells = static_cast<double>(ring.Width()) + ring.OutsideLeft() + ring.OutsideRight() +
                         static_cast<double>(lookAhead < 0 ? steps : std::min(steps, lookAhead));
    const double packedWords = static_cast<double>(steps) * cells / 64;
    // For 1000 cells, nothing outside, no look-ahead and 2^20 steps, about 1.72e10 packed words
    // allow 65,598 results.
    const double share = packedWords / FarStepChoice::WordsPerResult / FarStepChoice::Share;
    return share < 64 ? 0 : static_cast<std::int64_t>(std::min(share, 1e18));
}

BitRing PackedFromMemo(const MemoLine& memo, int width, std::int64_t steps) {
    const WholeLine line = memo.Measures();
    const std::int64_t reach = steps < 0 ? std::numeric_limits<std::int64_t>::max() : steps;
    const std::int64_t left = line.live == 0 ? 0 : std::clamp<std::int64_t>(-line.left, 0, reach);
    // An end inside the row adds nothing; a right end at 130 with width 100 adds 31 cells, or
    // fewer under a shorter reach.
    const std::int64_t right = line.live == 0 ? 0 : std::clamp<std::int64_t>(line.right - (width - 1), 0, reach);
    const std::int64_t count = left + width + right;
    std::vector<std::uint64_t> words(static_cast<std::size_t>((count + 63) / 64), 0);
    memo.Cells(-left, count, words.data());
    return BitRing(width, words, static_cast<int>(left), static_cast<int>(right), memo.Background(), steps);
}

std::int64_t StepFarByMemo(BitRing& ring, int rule, std::int64_t steps, std::int64_t work, const std::stop_token& stop,
                           const std::function<void()>& working) {
    if (work == 0 || !MemoCanLand(ring, steps)) return 0;
    MemoLine memo(rule);
    memo.SetLine(ring);
    const std::int64_t done = memo.Advance(steps, stop, work, working);
    if (done == 0) return 0;
    const std::int64_t lookAhead = ring.StepsLookedAhead();
    // Assigned only once the memo has finished, so a throw from working leaves ring untouched. A
    // look-ahead of 1000 is 400 after 600 steps.
    ring = PackedFromMemo(memo, ring.Width(), lookAhead < 0 ? -1 : lookAhead - done);
    return done;
}

}  // namespace brindle
