#include "core/derrida.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/bit_ring.h"
#include "core/measures.h"

namespace brindle {

namespace {

// The work, in words stepped or numbers drawn, between two reports.
constexpr std::int64_t WorkBetweenReports = std::int64_t{1} << 18;

std::size_t WordsFor(int cells) { return (static_cast<std::size_t>(cells) + 63) / 64; }

// The bits of a row's last word that hold cells.
std::uint64_t LastWordMask(int width) {
    const int lastBits = (width - 1) % 64 + 1;
    return lastBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lastBits) - 1;
}

// Draws the pairs of one point as the contract in the header says, and
// sums the distances they end at.
class PairDrawer {
public:
    PairDrawer(const DerridaPairs& pairs, int cells, const DerridaProgress& progress)
        : pairs_(pairs),
          cells_(cells),
          progress_(progress),
          generator_(pairs.seed),
          row_(WordsFor(pairs.width)),
          flips_(row_.size()),
          first_(pairs.width, pairs.edges),
          second_(pairs.width, pairs.edges) {}

    DerridaPoint Point() {
        std::int64_t sum = 0;
        unsigned __int128 squares = 0;
        for (std::int64_t pair = 0; pair < pairs_.samples; ++pair) {
            const std::int64_t distance = DistanceAfterSteps(pair);
            sum += distance;
            squares += static_cast<unsigned __int128>(distance * distance);
        }
        const double n = static_cast<double>(pairs_.samples);
        const double width = pairs_.width;
        DerridaPoint point;
        point.cells = cells_;
        point.before = cells_ / width;
        point.after = static_cast<double>(sum) / (n * width);
        if (pairs_.samples > 1) {
            // n * sum of squares - sum^2, exact: n (n - 1) times the sample's variance.
            const auto spread = static_cast<unsigned __int128>(pairs_.samples) * squares -
                                static_cast<unsigned __int128>(sum) * static_cast<unsigned __int128>(sum);
            const double variance = static_cast<double>(spread) / (n * (n - 1));
            point.standardError = std::sqrt(variance / n) / width;
        }
        return point;
    }

private:
    // The work done so far, reported when enough has gathered since.
    void Worked(std::int64_t amount, std::int64_t pairsDone) {
        work_ += amount;
        if (work_ < WorkBetweenReports) return;
        work_ = 0;
        if (progress_) progress_(pairsDone);
    }

    void DrawRow() {
        for (std::uint64_t& word : row_) word = generator_();
        row_.back() &= LastWordMask(pairs_.width);
    }

    // Floyd's sampling of m = min(k, W - k) cells; the flips are those, or
    // the other cells of the row.
    void DrawFlips() {
        const int width = pairs_.width;
        const int chosen = std::min(cells_, width - cells_);
        std::fill(flips_.begin(), flips_.end(), 0);
        for (int j = width - chosen; j < width; ++j) {
            const auto t = static_cast<int>(UniformBelow(generator_, static_cast<std::uint64_t>(j) + 1));
            SetPackedCell(flips_.data(), PackedCell(flips_, t) ? j : t, true);
        }
        if (chosen == cells_) return;
        for (std::uint64_t& word : flips_) word = ~word;
        flips_.back() &= LastWordMask(width);
    }

    // The words a step of the line takes at step s of T: open edges keep
    // the cells outside that reach the row in the steps left.
    std::int64_t StepWords(std::int64_t s) const {
        std::int64_t cells = pairs_.width;
        if (pairs_.edges == Edges::Open) cells += 2 * std::min(s, pairs_.steps - s);
        return cells / 64 + 1;
    }

    std::int64_t DistanceAfterSteps(std::int64_t pair) {
        DrawRow();
        DrawFlips();
        first_.SetWords(row_);
        for (std::size_t w = 0; w < row_.size(); ++w) row_[w] ^= flips_[w];
        second_.SetWords(row_);
        first_.LookAhead(pairs_.steps);
        second_.LookAhead(pairs_.steps);
        Worked(static_cast<std::int64_t>(row_.size()) + std::min(cells_, pairs_.width - cells_), pair);
        for (std::int64_t s = 0; s < pairs_.steps; ++s) {
            first_.Step(pairs_.rule);
            second_.Step(pairs_.rule);
            Worked(2 * StepWords(s), pair);
        }
        const int distance = CountDifferences(first_.Words(), second_.Words());
        Worked(static_cast<std::int64_t>(row_.size()), pair + 1);
        return distance;
    }

    const DerridaPairs& pairs_;
    int cells_;
    const DerridaProgress& progress_;
    std::mt19937_64 generator_;
    std::vector<std::uint64_t> row_;
    std::vector<std::uint64_t> flips_;
    BitRing first_;
    BitRing second_;
    std::int64_t work_ = 0;
};

}  // namespace

int DerridaCells(double distance, int width) { return static_cast<int>(std::floor(distance * width + 0.5)); }

std::vector<int> DefaultDerridaCells(int width) {
    std::vector<int> cells;
    for (std::int64_t j = 0; j <= 20; ++j) {
        const auto k = static_cast<int>((2 * j * width + 20) / 40);
        if (cells.empty() || cells.back() != k) cells.push_back(k);
    }
    return cells;
}

DerridaPoint DerridaPointAt(const DerridaPairs& pairs, int cells, const DerridaProgress& progress) {
    if (cells < 0 || cells > pairs.width)
        throw std::out_of_range("a Derrida point of " + std::to_string(cells) + " cells on a row of " +
                                std::to_string(pairs.width));
    return PairDrawer(pairs, cells, progress).Point();
}

std::vector<DerridaPoint> DerridaCurve(const DerridaPairs& pairs, const std::vector<int>& cells,
                                       const DerridaProgress& progress) {
    std::vector<DerridaPoint> points;
    points.reserve(cells.size());
    for (const int k : cells) {
        const std::int64_t before = static_cast<std::int64_t>(points.size()) * pairs.samples;
        DerridaProgress counted;
        if (progress) counted = [&](std::int64_t pairsDone) { progress(before + pairsDone); };
        points.push_back(DerridaPointAt(pairs, k, counted));
    }
    return points;
}

DerridaSlope DerridaCoefficient(const DerridaPairs& pairs, const DerridaProgress& progress) {
    const DerridaPoint one = DerridaPointAt(pairs, 1, progress);
    return {one.after * pairs.width, one.standardError * pairs.width};
}

}  // namespace brindle
