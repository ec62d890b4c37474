#include "core/bit_ring.h"

#include <algorithm>
#include <cstdint>

#include "core/rule_kernels.h"

namespace brindle {

namespace {

std::size_t WordsFor(int bits) { return (static_cast<std::size_t>(bits) + 63) / 64; }

// The cells kept each side of the row with `stepsLeft` steps to be looked
// at; one more while deferring, for the row's neighbours.
std::int64_t ReachOf(std::int64_t stepsLeft, bool deferring) {
    if (stepsLeft < 0) return INT32_MAX;
    return std::min<std::int64_t>(stepsLeft + (deferring ? 1 : 0), INT32_MAX);
}

}  // namespace

BitRing::BitRing(int width, Edges edges)
    : width_(width < 1 ? 1 : width), edges_(edges), words_(WordsFor(width_), 0), next_(words_.size(), 0) {}

BitRing::BitRing(int width, const std::vector<std::uint64_t>& line, int left, int right, bool background,
                 std::int64_t steps)
    : width_(width < 1 ? 1 : width),
      edges_(Edges::Open),
      words_(line),
      left_(left),
      right_(right),
      background_(background),
      stepsLeft_(steps) {
    words_.resize(WordsFor(left_ + width_ + right_), 0);
    TrimEnds();
}

BitRing::BitRing(const BitRing& other)
    : width_(other.width_),
      edges_(other.edges_),
      words_(other.words_),
      left_(other.left_),
      right_(other.right_),
      background_(other.background_),
      stepsLeft_(other.stepsLeft_),
      owed_(other.owed_) {}

BitRing& BitRing::operator=(const BitRing& other) {
    if (this == &other) return *this;
    if (words_.capacity() < other.words_.size()) words_.reserve(other.words_.size() + other.words_.size() / 2);
    words_.assign(other.words_.begin(), other.words_.end());
    width_ = other.width_;
    edges_ = other.edges_;
    left_ = other.left_;
    right_ = other.right_;
    background_ = other.background_;
    stepsLeft_ = other.stepsLeft_;
    owed_ = other.owed_;
    return *this;
}

void BitRing::SetBit(int bit, bool live) { SetPackedCell(words_.data(), bit, live); }

void BitRing::SetCell(int x, bool live) { SetBit(left_ + x, live); }

void BitRing::SetCells(const std::vector<std::uint8_t>& cells) {
    left_ = right_ = 0;
    background_ = false;
    if (owed_) owed_.emplace(OutsideCells{}, OutsideCells{}, false);
    words_.assign(WordsFor(width_), 0);
    for (int x = 0; x < width_ && x < static_cast<int>(cells.size()); ++x)
        if (cells[static_cast<std::size_t>(x)] != 0) SetCell(x, true);
}

// With open edges the row's cells are copied out from between the line's
// outer cells, a word at a time.
const std::vector<std::uint64_t>& BitRing::RowOfOpenLine() const {
    const std::size_t count = WordsFor(width_);
    const std::size_t first = static_cast<std::size_t>(left_) / 64;
    const int shift = left_ % 64;
    shown_.resize(count);
    for (std::size_t w = 0; w < count; ++w) {
        std::uint64_t word = words_[first + w] >> shift;
        if (shift > 0 && first + w + 1 < words_.size()) word |= words_[first + w + 1] << (64 - shift);
        shown_[w] = word;
    }
    const int lastBits = (width_ - 1) % 64 + 1;
    if (lastBits < 64) shown_.back() &= (std::uint64_t{1} << lastBits) - 1;
    return shown_;
}

void BitRing::SetWords(const std::vector<std::uint64_t>& words) {
    left_ = right_ = 0;
    background_ = false;
    if (owed_) owed_.emplace(OutsideCells{}, OutsideCells{}, false);
    words_.assign(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(WordsFor(width_)));
    const int lastBits = (width_ - 1) % 64 + 1;
    if (lastBits < 64) words_.back() &= (std::uint64_t{1} << lastBits) - 1;
}

// Each word of the row lands at bit left_ on: its low bits in one word of
// the line, with open edges its high ones in the next.
void BitRing::SetRowWords(const std::uint64_t* row) {
    const std::size_t first = static_cast<std::size_t>(left_) / 64;
    const int shift = left_ % 64;
    const std::size_t count = WordsFor(width_);
    for (std::size_t w = 0; w < count; ++w) {
        const int bits = std::min(64, width_ - static_cast<int>(64 * w));
        const std::uint64_t mask = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        const std::uint64_t value = row[w] & mask;
        std::uint64_t& low = words_[first + w];
        low = (low & ~(mask << shift)) | (value << shift);
        if (shift == 0 || (mask >> (64 - shift)) == 0) continue;
        std::uint64_t& high = words_[first + w + 1];
        high = (high & ~(mask >> (64 - shift))) | (value >> (64 - shift));
    }
}

// Open edges: a kept outside cell when there is one, else the background
// every cell beyond the kept ones shares.
bool BitRing::LeftNeighbour() const {
    if (edges_ == Edges::Open) return left_ > 0 ? PackedCell(words_, left_ - 1) : background_;
    return CellsBeyondEnds(edges_, Cell(0), Cell(width_ - 1)).left;
}

bool BitRing::RightNeighbour() const {
    if (edges_ == Edges::Open) return right_ > 0 ? PackedCell(words_, left_ + width_) : background_;
    return CellsBeyondEnds(edges_, Cell(0), Cell(width_ - 1)).right;
}

// Only open edges keep cells outside the row, so the row's first cell is
// the words' first.
void BitRing::Step(int rule) {
    if (edges_ == Edges::Open) return StepOpen(rule);
    const CellsBeyond beyond = CellsBeyondEnds(edges_, PackedCell(words_, 0), PackedCell(words_, width_ - 1));
    StepLine(rule, width_, beyond.left, beyond.right);
}

void BitRing::StepLine(int rule, int bits, std::uint64_t before, std::uint64_t after) {
    if (next_.size() != words_.size()) next_.resize(words_.size());
    StepPackedLine(rule, words_.data(), next_.data(), bits, before, after);
    words_.swap(next_);
}

bool BitRing::OpenCell(std::int64_t x) const {
    const std::int64_t bit = left_ + x;
    return bit >= 0 && bit < left_ + width_ + right_ ? PackedCell(words_, static_cast<int>(bit)) : background_;
}

std::int64_t BitRing::Reach() const { return ReachOf(stepsLeft_, owed_.has_value()); }

void BitRing::LookAhead(std::int64_t steps) {
    Settle();
    stepsLeft_ = steps;
}

// The cells beyond the reach start the bands owed, nearest first.
void BitRing::DeferOutside(std::int64_t steps) {
    Settle();
    stepsLeft_ = steps;
    if (edges_ != Edges::Open || steps < 0) return;
    const std::int64_t reach = ReachOf(steps, true);
    const auto band = [&](std::int64_t count, auto bitOf) {
        OutsideCells cells;
        if (count <= 0) return cells;
        cells.count = static_cast<int>(count);
        cells.words.assign(WordsFor(cells.count), 0);
        for (int j = 0; j < cells.count; ++j) SetPackedCell(cells.words.data(), j, PackedCell(words_, bitOf(j)));
        return cells;
    };
    OutsideCells left = band(left_ - reach, [&](int j) { return static_cast<int>(left_ - reach - 1 - j); });
    OutsideCells right = band(right_ - reach, [&](int j) { return static_cast<int>(left_ + width_ + reach + j); });
    owed_.emplace(std::move(left), std::move(right), background_);
}

void BitRing::MakeOutsideSteps(std::int64_t steps) {
    if (owed_ && steps > 0) owed_->MakeSteps(static_cast<std::size_t>(steps));
}

// The line from the left band (mirrored back), the kept cells within the
// reach, and the right band. A band that is empty leaves the kept cells
// as they end, the background beyond.
void BitRing::Settle() {
    if (!owed_) return;
    const std::int64_t reach = Reach();
    const auto [leftBand, rightBand] = owed_->Bands();
    owed_.reset();
    stepsLeft_ = -1;
    const int outLeft = leftBand.count > 0 ? static_cast<int>(reach) + leftBand.count
                                           : static_cast<int>(std::min<std::int64_t>(left_, reach));
    const int outRight = rightBand.count > 0 ? static_cast<int>(reach) + rightBand.count
                                             : static_cast<int>(std::min<std::int64_t>(right_, reach));
    std::vector<std::uint64_t> line(WordsFor(outLeft + width_ + outRight), 0);
    std::uint64_t* out = line.data();
    int at = 0;
    for (int j = leftBand.count - 1; j >= 0; --j) SetPackedCell(out, at++, PackedCell(leftBand.words, j));
    for (int x = leftBand.count - outLeft; x < width_ + outRight - rightBand.count; ++x)
        SetPackedCell(out, at++, OpenCell(x));
    for (int j = 0; j < rightBand.count; ++j) SetPackedCell(out, at++, PackedCell(rightBand.words, j));
    words_.swap(line);
    left_ = outLeft;
    right_ = outRight;
    TrimEnds();
}

// The line grows by a cell at each end, as the background's cells next to
// it may change: new cell i is old cell i - 1, computed from old cells
// i - 2, i - 1 and i, those past the line's ends the background. A line
// that defers its outside notes first what the cells beyond its reach
// need from this step, or makes them when the step goes past its reach.
void BitRing::StepOpen(int rule) {
    if (owed_ && stepsLeft_ == 0) Settle();
    if (owed_) {
        const std::int64_t reach = Reach();
        owed_->Note(
            rule, {OpenCell(1 - reach), OpenCell(-reach), OpenCell(width_ + reach - 2), OpenCell(width_ + reach - 1)});
    }
    GrowPackedLine(rule, words_, next_, left_ + width_ + right_, background_ ? 3u : 0u, background_);
    ++left_;
    ++right_;
    background_ = ((rule >> (background_ ? 7 : 0)) & 1) != 0;
    if (stepsLeft_ > 0) --stepsLeft_;
    TrimEnds();
}

// The cells at the ends that are the background again go, and those
// farther out than the reach: on the right one at a time, on the left a
// whole word of them.
void BitRing::TrimEnds() {
    const auto reach = static_cast<int>(Reach());
    while (right_ > reach || (right_ > 0 && PackedCell(words_, left_ + width_ + right_ - 1) == background_)) --right_;
    const std::uint64_t farFill = background_ ? ~std::uint64_t{0} : 0;
    while (left_ >= 64 && (words_[0] == farFill || left_ - 64 >= reach)) {
        words_.erase(words_.begin());
        left_ -= 64;
    }
    const int kept = left_ + width_ + right_;
    words_.resize(WordsFor(kept));
    if (kept % 64 != 0) words_.back() &= (std::uint64_t{1} << (kept % 64)) - 1;
}

}  // namespace brindle
