#include "core/measures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "core/pair_counts.h"

// A popcnt clone beside the plain one, picked when the program loads. The
// sanitizers' runtimes start after such a choice is made, so builds with
// them keep the plain one.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define BRINDLE_POPCNT_CLONE __attribute__((target_clones("popcnt", "default")))
#else
#define BRINDLE_POPCNT_CLONE
#endif

namespace brindle {

namespace {

double EntropyTerm(std::int64_t n, int width) {
    const double p = static_cast<double>(n) / width;
    return p * std::log2(p);
}

// -sum p log2 p over the eight neighbourhoods' shares, in pattern order. A
// count of 0 adds nothing: the table's term for it is 0, which leaves the
// sum as it is, so the table's sum takes no branch.
double Entropy(const std::int64_t (&patterns)[8], int width, const EntropyTerms* terms) {
    double entropy = 0;
    if (terms != nullptr) {
        for (const std::int64_t n : patterns) entropy -= (*terms)[n];
        return entropy;
    }
    for (const std::int64_t n : patterns)
        if (n != 0) entropy -= EntropyTerm(n, width);
    return entropy;
}

// Counts a search's steps and tells them to its callback every so many: a
// narrow step takes a few nanoseconds.
class StepTally {
public:
    explicit StepTally(std::function<void(std::int64_t steps)> stepped = {}) : stepped_(std::move(stepped)) {}
    void Add(std::int64_t steps) {
        steps_ += steps;
        if (stepped_ && steps_ - told_ >= TellEvery) {
            told_ = steps_;
            stepped_(steps_);
        }
    }

private:
    static constexpr std::int64_t TellEvery = 1024;
    std::function<void(std::int64_t steps)> stepped_;
    std::int64_t steps_ = 0;
    std::int64_t told_ = 0;
};

// The first generation (from `start`) whose row comes back `period`
// generations later, found by stepping two copies of the start; none when
// it would be later than `latest`.
std::optional<std::int64_t> FirstRepeated(const BitRing& start, int rule, std::int64_t period, std::int64_t latest,
                                          StepTally& tally) {
    BitRing early = start;
    BitRing late = start;
    for (std::int64_t k = 0; k < period; ++k) {
        late.Step(rule);
        tally.Add(1);
    }
    std::int64_t transient = 0;
    while (early.Words() != late.Words()) {
        if (transient >= latest) return std::nullopt;
        early.Step(rule);
        late.Step(rule);
        tally.Add(2);
        ++transient;
    }
    return transient;
}

}  // namespace

EntropyTerms::EntropyTerms(int width) : terms_(static_cast<std::size_t>(std::max(width, 1)) + 1) {
    for (std::size_t n = 1; n < terms_.size(); ++n) terms_[n] = EntropyTerm(static_cast<std::int64_t>(n), Width());
}

// The eight neighbourhood counts from the pair counts by inclusion and
// exclusion: l is live in the neighbourhoods of cells 0 .. W-1 when cell
// -1 .. W-2 is, r when cell 1 .. W is, and the c r pairs are the l c pairs
// moved one column on.
RowMeasures MeasureRow(const std::vector<std::uint64_t>& words, int width, bool left, bool right,
                       const EntropyTerms* terms) {
    return MeasureRow(words.data(), width, left, right, terms);
}

RowMeasures MeasureRow(const std::uint64_t* words, int width, bool left, bool right, const EntropyTerms* terms) {
    return MeasureRowFromPairs(CountPairs(words, width, left, right), width, PackedCell(words, 0),
                               PackedCell(words, width - 1), left, right, terms);
}

RowMeasures MeasureRowFromPairs(const PairCounts& k, int width, bool first, bool last, bool left, bool right,
                                const EntropyTerms* terms) {
    if (terms != nullptr && terms->Width() != width) terms = nullptr;
    const std::int64_t l = k.c - last + left;
    const std::int64_t r = k.c - first + right;
    const std::int64_t cr = k.lc - (left && first) + (last && right);
    std::int64_t patterns[8];
    patterns[7] = k.lcr;
    patterns[6] = k.lc - k.lcr;
    patterns[5] = k.lr - k.lcr;
    patterns[3] = cr - k.lcr;
    patterns[4] = l - k.lc - k.lr + k.lcr;
    patterns[2] = k.c - k.lc - cr + k.lcr;
    patterns[1] = r - k.lr - cr + k.lcr;
    patterns[0] = width - l - k.c - r + k.lc + k.lr + cr - k.lcr;
    RowMeasures measures;
    measures.live = static_cast<int>(k.c);
    measures.density = static_cast<double>(k.c) / width;
    measures.entropy = Entropy(patterns, width, terms);
    return measures;
}

RowMeasures MeasureRow(const BitRing& ring, const EntropyTerms* terms) {
    return MeasureRow(ring.Words(), ring.Width(), ring.LeftNeighbour(), ring.RightNeighbour(), terms);
}

BRINDLE_POPCNT_CLONE int CountDifferences(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    int differences = 0;
    for (std::size_t w = 0; w < a.size() && w < b.size(); ++w) differences += std::popcount(a[w] ^ b[w]);
    return differences;
}

// Brent: the tortoise waits on generation t = 2^k - 1 while the hare runs
// the 2^k generations after it, so the hare first meets it at generation
// t + P, for the first t >= T whose stage is at least P long; that may lie
// past the generations asked for. A cycle that ends within them
// (T + P <= N-1, so T <= N-2 and P <= N-1) is met at the latest in the first
// stage with t >= N-2, within N-1 steps of the hare: past that the answer
// is none, and a period met is at most N-1.
std::optional<Cycle> FindCycle(const BitRing& start, int rule, std::int64_t generations,
                               const std::function<void(std::int64_t steps)>& stepped) {
    const std::int64_t last = generations - 1;
    if (last < 1 || start.EdgesKind() == Edges::Open) return std::nullopt;
    StepTally tally(stepped);
    BitRing hare = start;
    std::vector<std::uint64_t> tortoise = start.Words();
    std::int64_t tortoiseAt = 0;
    std::int64_t power = 1;
    std::int64_t period = 0;
    for (;;) {
        hare.Step(rule);
        tally.Add(1);
        ++period;
        if (hare.Words() == tortoise) break;
        if (tortoiseAt >= last - 1 && period >= last) return std::nullopt;
        if (period == power) {
            tortoise = hare.Words();
            tortoiseAt += power;
            power *= 2;
            period = 0;
        }
    }
    const auto transient = FirstRepeated(start, rule, period, last - period, tally);
    if (!transient) return std::nullopt;
    return Cycle{*transient, period};
}

// Open edges are never watched: an unbounded line need never repeat, and
// its row alone does not say what comes next.
void CycleWatch::Begin(const std::vector<std::uint64_t>& row, int width, Edges edges, int rule,
                       std::int64_t generation) {
    watching_ = edges != Edges::Open;
    found_.reset();
    width_ = width;
    edges_ = edges;
    rule_ = rule;
    generation_ = generation;
    start_.assign(row.begin(), row.end());
    tortoise_.assign(row.begin(), row.end());
    power_ = 1;
    period_ = 0;
    seen_ = 0;
    ClearFingerprints();
    if (watching_) MatchOrKeep(start_);
}

namespace {
std::uint64_t FingerprintOf(const std::vector<std::uint64_t>& row) {
    std::uint64_t hash = 0x9e3779b97f4a7c15u;
    for (const std::uint64_t word : row) {
        hash ^= word + 0x9e3779b97f4a7c15u + (hash << 6) + (hash >> 2);
        hash = (hash ^ (hash >> 31)) * 0xbf58476d1ce4e5b9u;
    }
    hash ^= hash >> 29;
    return hash == 0 ? 1 : hash;
}
}  // namespace

// The table is made once, at its full size, so that a run allocates
// nothing for it; a new search empties it.
void CycleWatch::ClearFingerprints() {
    fingerprinted_ = 0;
    if (fingerprints_.size() != FingerprintSlots)
        fingerprints_.assign(FingerprintSlots, Fingerprint{});
    else
        std::fill(fingerprints_.begin(), fingerprints_.end(), Fingerprint{});
}

std::optional<std::int64_t> CycleWatch::MatchOrKeep(const std::vector<std::uint64_t>& row) {
    if (fingerprinted_ >= FingerprintedRows) return std::nullopt;
    const std::uint64_t key = FingerprintOf(row);
    const std::size_t mask = fingerprints_.size() - 1;
    std::size_t slot = key & mask;
    for (; fingerprints_[slot].key != 0; slot = (slot + 1) & mask) {
        if (fingerprints_[slot].key != key) continue;
        BitRing earlier(width_, edges_);
        earlier.SetWords(start_);
        for (std::int64_t k = 0; k < fingerprints_[slot].seen; ++k) earlier.Step(rule_);
        if (earlier.Words() == row) return fingerprints_[slot].seen;
    }
    fingerprints_[slot] = {key, seen_};
    ++fingerprinted_;
    return std::nullopt;
}

std::optional<Cycle> CycleWatch::SeeFurther(const std::vector<std::uint64_t>& row) {
    if (const auto earlier = MatchOrKeep(row)) {
        found_ = Cycle{generation_ + *earlier, seen_ - *earlier};
        return found_;
    }
    if (row == tortoise_) {
        BitRing start(width_, edges_);
        start.SetWords(start_);
        // Rows that are not the rule's run from the start (a caller's
        // fault) would send the search on for ever: it ends unanswered.
        StepTally untold;
        const auto transient = FirstRepeated(start, rule_, period_, seen_ - period_, untold);
        if (!transient) {
            End();
            return std::nullopt;
        }
        found_ = Cycle{generation_ + *transient, period_};
        return found_;
    }
    if (period_ == power_) {
        tortoise_.assign(row.begin(), row.end());
        power_ *= 2;
        period_ = 0;
    }
    return std::nullopt;
}

void CycleWatch::End() {
    watching_ = false;
    found_.reset();
}

}  // namespace brindle
