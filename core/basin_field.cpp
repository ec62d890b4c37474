#include "core/basin_field.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "core/available_memory.h"

namespace brindle {
namespace {

std::uint64_t WidthMask(int width) { return (std::uint64_t{1} << width) - 1; }

// A row's rotation class: its least rotation and how many rows it holds.
struct RowClass {
    std::uint64_t least;
    std::uint64_t rows;
};

// Rows taken a class at a time: on the ring a class is every rotation of a
// row; on other edges, the row alone.
class RowClasses {
public:
    RowClasses(int width, bool rotations) : width_(width), rotations_(rotations), mask_(WidthMask(width)) {}

    RowClass Of(std::uint64_t row) const {
        if (!rotations_) return {row, 1};
        RowClass found{row, static_cast<std::uint64_t>(width_)};
        for (int by = 1; by < width_; ++by) {
            const std::uint64_t turned = Turned(row, by);
            if (turned == row) {
                found.rows = static_cast<std::uint64_t>(by);
                break;
            }
            found.least = std::min(found.least, turned);
        }
        return found;
    }

    // The period of a row whose class comes back after `classPeriod`
    // steps: there the row is turned by some r, and turning by r comes back
    // to the row after its class's rows / gcd(r, rows) times.
    template <class Step>
    std::uint64_t RowPeriod(std::uint64_t row, std::uint64_t classPeriod, const Step& step) const {
        std::uint64_t back = row;
        for (std::uint64_t i = 0; i < classPeriod; ++i) back = step(back);
        const std::uint64_t rows = Of(row).rows;
        std::uint64_t turn = 0;
        while (Turned(row, static_cast<int>(turn)) != back) ++turn;
        return classPeriod * (rows / std::gcd(turn, rows));
    }

    // Calls visit(row) for each class's least row: on the ring the
    // necklaces, made in order by Fredricksen, Kessler and Maiorana's
    // algorithm on the cells read from the highest (the least rotation is
    // the lexicographically least string).
    template <class Visit>
    void ForEachLeast(Visit visit) const {
        if (!rotations_) {
            for (std::uint64_t row = 0; row <= mask_; ++row) visit(row);
            return;
        }
        std::uint64_t row = 0;
        visit(row);
        for (;;) {
            // The prenecklace after `row`: raise its last character below
            // the trailing ones, then repeat its first i characters.
            const int ones = std::countr_one(row);
            if (ones >= width_) return;
            const int i = width_ - ones;  // the characters kept, the last raised
            std::uint64_t next = ((row >> ones) | 1) << ones;
            for (int period = i; period < width_; period *= 2) next |= next >> period;
            row = next & mask_;
            if (width_ % i == 0) visit(row);
        }
    }

private:
    std::uint64_t Turned(std::uint64_t row, int by) const {
        return by == 0 ? row : ((row << by) | (row >> (width_ - by))) & mask_;
    }

    int width_;
    bool rotations_;
    std::uint64_t mask_;
};

// The rows whose labels are kept in a plain array, a word each: every row,
// or on the ring the rows below 2^(width-2). A row's least rotation lies
// there unless no two of its cells next to each other are dead: the
// rotation that puts two dead cells at the top is smaller.
std::uint64_t DenseRows(int width, Edges edges) {
    if (edges != Edges::Ring) return std::uint64_t{1} << width;
    return width < 3 ? std::uint64_t{1} << width : std::uint64_t{1} << (width - 2);
}

// Sums f(d) phi(width / d) over the divisors d of width.
template <class F>
std::uint64_t SumOverDivisors(int width, F f) {
    std::uint64_t sum = 0;
    for (int d = 1; d <= width; ++d) {
        if (width % d != 0) continue;
        const int e = width / d;
        int phi = 0;
        for (int k = 1; k <= e; ++k) phi += std::gcd(k, e) == 1 ? 1 : 0;
        sum += static_cast<std::uint64_t>(phi) * f(d);
    }
    return sum;
}

// The necklaces with no two dead beads next to each other: as above with
// the Lucas numbers (the rings of d cells without two dead neighbours) for
// 2^d.
std::uint64_t SparseClassCount(int width) {
    const auto lucas = [](int d) {
        std::uint64_t before = 2, now = 1;  // L(0), L(1)
        for (int i = 1; i < d; ++i) now = std::exchange(before, now) + now;
        return now;
    };
    return SumOverDivisors(width, lucas) / static_cast<std::uint64_t>(width);
}

// The slots of the table of labels beyond the plain array: a power of two,
// at least twice the classes it may hold.
std::uint64_t SparseSlots(int width, Edges edges) {
    if (DenseRows(width, edges) == std::uint64_t{1} << width) return 0;
    return std::bit_ceil(2 * SparseClassCount(width));
}

// What the field knows of a class, in one word at its least row: its
// label (0 not yet seen, 1 on the walk being made, else its kind's index
// + 2), its height once labelled, and whether some row steps to it. The
// words of rows below DenseRows are an array, the others (on the ring,
// the rare least rows above) a table open to linear probing.
class Labels {
public:
    Labels(int width, Edges edges)
        : dense_(DenseRows(width, edges)),
          bytes_(dense_ * sizeof(std::uint64_t)),
          slotKeys_(SparseSlots(width, edges), 0),
          slotWords_(slotKeys_.size(), 0) {
        // Pages stay unmapped until written, and are not reserved: the
        // ring's walks write only at least rows.
        void* words = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (words == MAP_FAILED) throw std::bad_alloc();
        words_ = static_cast<std::uint64_t*>(words);
    }
    ~Labels() { munmap(words_, bytes_); }
    Labels(const Labels&) = delete;
    Labels& operator=(const Labels&) = delete;

    static constexpr std::uint32_t Unseen = 0, OnWalk = 1, First = 2;
    std::uint32_t Label(std::uint64_t row) { return static_cast<std::uint32_t>(Word(row)); }
    std::uint64_t Height(std::uint64_t row) { return (Word(row) >> 32) & HeightMask; }
    void SetLabel(std::uint64_t row, std::uint32_t label) { Word(row) = (Word(row) & ~LabelMask) | label; }
    void Settle(std::uint64_t row, std::uint32_t label, std::uint64_t height) {
        Word(row) = (Word(row) & SteppedBit) | (height << 32) | label;
    }
    bool Stepped(std::uint64_t row) { return Word(row) & SteppedBit; }
    void SetStepped(std::uint64_t row) { Word(row) |= SteppedBit; }

private:
    static constexpr std::uint64_t LabelMask = 0xFFFFFFFFu, HeightMask = (std::uint64_t{1} << 31) - 1;
    static constexpr std::uint64_t SteppedBit = std::uint64_t{1} << 63;

    std::uint64_t& Word(std::uint64_t row) { return row < dense_ ? words_[row] : SparseWord(row); }

    // Row 0 is always in the array, so a key of 0 marks a free slot.
    std::uint64_t& SparseWord(std::uint64_t row) {
        const std::size_t mask = slotKeys_.size() - 1;
        for (std::size_t slot = static_cast<std::size_t>((row * 0x9E3779B97F4A7C15u) >> 32) & mask;;
             slot = (slot + 1) & mask) {
            if (slotKeys_[slot] == row) return slotWords_[slot];
            if (slotKeys_[slot] != 0) continue;
            if (++used_ > slotKeys_.size() / 2) throw std::logic_error("more sparse classes than counted");
            slotKeys_[slot] = static_cast<std::uint32_t>(row);
            return slotWords_[slot];
        }
    }

    std::uint64_t dense_;
    std::size_t bytes_;
    std::uint64_t* words_;
    std::vector<std::uint32_t> slotKeys_;
    std::vector<std::uint64_t> slotWords_;
    std::size_t used_ = 0;
};

}  // namespace

std::uint64_t RowClassCount(int width, Edges edges) {
    if (edges != Edges::Ring) return std::uint64_t{1} << width;
    return SumOverDivisors(width, [](int d) { return std::uint64_t{1} << d; }) / static_cast<std::uint64_t>(width);
}

RowStep::RowStep(int rule, int width, Edges edges) : width_(width), edges_(edges), mask_(WidthMask(width)) {
    for (int around = 0; around < 1024; ++around) {
        int next = 0;
        for (int i = 0; i < 8; ++i) {
            const int pattern = 4 * ((around >> i) & 1) + 2 * ((around >> (i + 1)) & 1) + ((around >> (i + 2)) & 1);
            next |= ((rule >> pattern) & 1) << i;
        }
        bytes_[around] = static_cast<std::uint8_t>(next);
    }
}

std::uint64_t RowStep::operator()(std::uint64_t row) const {
    const std::uint64_t first = row & 1, last = (row >> (width_ - 1)) & 1;
    std::uint64_t before = 0, after = 0;
    switch (edges_) {
        case Edges::Ring:
            before = last, after = first;
            break;
        case Edges::Live:
            before = after = 1;
            break;
        case Edges::Mirror:
            before = first, after = last;
            break;
        default:
            break;
    }
    const std::uint64_t line = before | (row << 1) | (after << (width_ + 1));
    std::uint64_t next = 0;
    for (int shift = 0; shift < width_; shift += 8) next |= std::uint64_t{bytes_[(line >> shift) & 0x3FF]} << shift;
    return next & mask_;
}

bool ListedBefore(const Basin& a, const Basin& b) {
    return std::tie(b.size, a.period, a.height, a.gardens, a.attractor) <
           std::tie(a.size, b.period, b.height, b.gardens, b.attractor);
}

std::uint64_t BasinField::Basins() const {
    std::uint64_t basins = 0;
    for (const BasinKind& kind : kinds) basins += kind.count;
    return basins;
}

std::uint64_t BasinFieldBytes(int width, Edges edges) {
    // A walk's classes are no kind's yet, and all go to one kind, so the
    // walk's room and the kinds' together stay within a kind a class and
    // one more.
    static_assert(sizeof(RowClass) <= sizeof(BasinKind));
    const std::uint64_t slots = SparseSlots(width, edges);
    return InWholePages(DenseRows(width, edges) * sizeof(std::uint64_t)) + InWholePages(slots * sizeof(std::uint32_t)) +
           InWholePages(slots * sizeof(std::uint64_t)) +
           InWholePages((RowClassCount(width, edges) + 1) * sizeof(BasinKind)) + PageBytes();
}

std::optional<std::string> BasinFieldRefusal(int width, Edges edges) {
    return BasinFieldRefusal(width, edges, AvailableMemoryBytes());
}

std::optional<std::string> BasinFieldRefusal(int width, Edges edges, std::optional<std::uint64_t> available) {
    if (edges == Edges::Open)
        return std::string("open edges have no end to their rows: basins need ring, dead, live or mirror edges");
    if (width < 1 || width > MaxBasinWidth)
        return "the width must be 1 to " + std::to_string(MaxBasinWidth) + " cells for basins";
    const std::uint64_t needed = BasinFieldBytes(width, edges);
    if (available && needed > *available)
        return "the basins of " + std::to_string(width) + " cells need up to " + std::to_string(needed) +
               " bytes of memory (" + std::to_string(needed >> 20) + " MB), and " + std::to_string(*available) +
               " bytes (" + std::to_string(*available >> 20) + " MB) are available";
    return std::nullopt;
}

BasinField ComputeBasinField(int rule, int width, Edges edges, const BasinFieldProgress& progress) {
    if (edges == Edges::Open || width < 1 || width > MaxBasinWidth)
        throw std::invalid_argument("basins need 1 to 32 cells and edges other than open");
    const RowStep step(rule, width, edges);
    const RowClasses classes(width, edges == Edges::Ring);
    Labels labels(width, edges);
    const std::uint64_t classCount = RowClassCount(width, edges);
    // While rows are counted, a kind's size, gardens and count hold the rows
    // of all its basins together, its gardens' and its cycles'. Room for a
    // kind a class and for a walk through every class, paged in only as
    // used, so that neither list is copied as it grows.
    std::vector<BasinKind> kinds;
    kinds.reserve(classCount);
    std::vector<RowClass> walk;
    walk.reserve(classCount);
    std::uint64_t taken = 0;
    const auto tell = [&] {
        if (progress && ++taken % 65536 == 0) progress(taken, classCount);
    };
    classes.ForEachLeast([&](std::uint64_t start) {
        tell();
        if (labels.Label(start) != Labels::Unseen) return;
        walk.assign(1, classes.Of(start));
        labels.SetLabel(start, Labels::OnWalk);
        std::uint64_t met = 0;  // the first class of the walk seen before
        for (;;) {
            const RowClass next = classes.Of(step(walk.back().least));
            labels.SetStepped(next.least);
            if (labels.Label(next.least) != Labels::Unseen) {
                met = next.least;
                break;
            }
            labels.SetLabel(next.least, Labels::OnWalk);
            walk.push_back(next);
        }
        std::uint32_t label = labels.Label(met);
        // The height of the row the walk met, and from where on the walk
        // heights count down to it.
        std::uint64_t metHeight = 0;
        std::size_t tail = walk.size();
        if (label == Labels::OnWalk) {
            // The walk closed on itself: a new kind of attractor, from `met` on.
            if (kinds.size() + Labels::First > std::numeric_limits<std::uint32_t>::max())
                throw std::length_error("more kinds of basin than labels");
            label = static_cast<std::uint32_t>(kinds.size() + Labels::First);
            BasinKind kind;
            kind.basin.attractor = met;
            do {
                --tail;
                kind.count += walk[tail].rows;
                kind.basin.attractor = std::min(kind.basin.attractor, walk[tail].least);
                labels.Settle(walk[tail].least, label, 0);
            } while (walk[tail].least != met);
            kind.basin.period = classes.RowPeriod(met, walk.size() - tail, step);
            kinds.push_back(kind);
            metHeight = 0;
        } else {
            metHeight = labels.Height(met);
        }
        Basin& basin = kinds[label - Labels::First].basin;
        for (std::size_t i = 0; i < walk.size(); ++i) {
            basin.size += walk[i].rows;
            if (i >= tail) continue;  // on the cycle, settled above
            const std::uint64_t height = metHeight + (tail - i);
            labels.Settle(walk[i].least, label, height);
            basin.height = std::max(basin.height, height);
        }
    });
    classes.ForEachLeast([&](std::uint64_t row) {
        if (!labels.Stepped(row)) kinds[labels.Label(row) - Labels::First].basin.gardens += classes.Of(row).rows;
    });
    for (BasinKind& kind : kinds) {
        kind.count /= kind.basin.period;
        kind.basin.size /= kind.count;
        kind.basin.gardens /= kind.count;
    }
    std::sort(kinds.begin(), kinds.end(),
              [](const BasinKind& x, const BasinKind& y) { return ListedBefore(x.basin, y.basin); });
    return BasinField{rule, width, edges, std::move(kinds)};
}

}  // namespace brindle
