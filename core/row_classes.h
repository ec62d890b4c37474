#pragma once

#include <algorithm>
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
        : width_(width), rotations_(rotations), mask_((std::uint64_t{1} << width) - 1) {}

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

    // Whether the row is its class's least.
    bool IsLeast(std::uint64_t row) const {
        if (!rotations_) return true;
        for (int by = 1; by < width_; ++by)
            if (Turned(row, by) < row) return false;
        return true;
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
