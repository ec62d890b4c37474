#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/edges.h"

namespace brindle {

// A row's rotation class: its least rotation and how many rows it holds.
struct RowClass {
    std::uint64_t least;
    std::uint64_t rows;
};

// Rows taken a class at a time: on the ring a class is every rotation of a
// row; on other edges, the row alone.
class RowClasses {
public:
    RowClasses(int width, bool rotations)
        : width_(width), rotations_(rotations), mask_((std::uint64_t{1} << width) - 1) {
        for (int d = 1; d < width; ++d)
            if (width % d == 0) divisors_.push_back(d);
    }

    // The least of the row's rotations read from the doubled row, whose
    // every window of `width` cells is one; its rows, from the divisors of
    // the width: a row comes back turned by its class's rows, which divide
    // the width.
    RowClass Of(std::uint64_t row) const {
        if (!rotations_) return {row, 1};
        const std::uint64_t doubled = row | (row << width_);
        std::uint64_t least = row;
        for (int by = 1; by < width_; ++by) least = std::min(least, (doubled >> by) & mask_);
        std::uint64_t rows = static_cast<std::uint64_t>(width_);
        for (const int d : divisors_)
            if (((doubled >> d) & mask_) == row) {
                rows = static_cast<std::uint64_t>(d);
                break;
            }
        return {least, rows};
    }

    // Whether the row is its class's least.
    bool IsLeast(std::uint64_t row) const {
        if (!rotations_) return true;
        for (int by = 1; by < width_; ++by)
            if (Turned(row, by) < row) return false;
        return true;
    }

    // Calls visit(row) for the least row of every class from `begin` up to
    // `end` in increasing order: on the ring the necklaces, made by
    // Fredricksen, Kessler and Maiorana's algorithm on the cells read from
    // the highest (the least rotation is the lexicographically least
    // string), from the first necklace at `begin` or after it.
    template <class Visit>
    void ForEachLeast(std::uint64_t begin, std::uint64_t end, Visit visit) const {
        if (!rotations_) {
            for (std::uint64_t row = begin; row < end; ++row) visit(row);
            return;
        }
        std::uint64_t row = begin;
        while (row < end && !IsLeast(row)) ++row;
        while (row < end) {
            visit(row);
            // The prenecklaces after `row` up to the next necklace: raise
            // the last character below the trailing ones, then repeat the
            // first i characters.
            for (;;) {
                const int ones = std::countr_one(row);
                if (ones >= width_) return;
                const int i = width_ - ones;  // the characters kept, the last raised
                std::uint64_t next = ((row >> ones) | 1) << ones;
                for (int period = i; period < width_; period *= 2) next |= next >> period;
                row = next & mask_;
                if (width_ % i == 0) break;
            }
        }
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

private:
    std::uint64_t Turned(std::uint64_t row, int by) const {
        return by == 0 ? row : ((row << by) | (row >> (width_ - by))) & mask_;
    }

    int width_;
    bool rotations_;
    std::uint64_t mask_;
    std::vector<int> divisors_;  // the width's, below it, in increasing order
};

// A slot for every row class, each named by its least row: on other edges
// than the ring the row itself; on the ring the least rows below
// 2^(width-2) as themselves (most slots there are no class's), and the
// rare ones above, those of rows without two dead cells side by side, in a
// sorted list after them.
class ClassSlots {
public:
    ClassSlots(int width, Edges edges);

    // The slots that may name a class, and the dense ones, named by rows.
    std::uint64_t Size() const { return dense_ + sparse_.size(); }
    std::uint64_t Dense() const { return dense_; }
    // Whether every dense slot is a class's (on other edges than the ring).
    bool EverySlot() const { return !rotations_; }

    std::uint64_t SlotOf(std::uint64_t least) const {
        if (least < dense_) return least;
        return dense_ +
               static_cast<std::uint64_t>(std::lower_bound(sparse_.begin(), sparse_.end(), least) - sparse_.begin());
    }
    std::uint64_t LeastOf(std::uint64_t slot) const { return slot < dense_ ? slot : sparse_[slot - dense_]; }

    // The slots of so many cells, and their memory beyond the object: the
    // list.
    static std::uint64_t SizeFor(int width, Edges edges);
    static std::uint64_t Bytes(int width, Edges edges);

private:
    bool rotations_;
    std::uint64_t dense_;
    std::vector<std::uint32_t> sparse_;
};

// The necklaces with no two dead beads next to each other: the classes of
// the ring's sparse slots.
std::uint64_t SparseClassCount(int width);

}  // namespace brindle
