#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/edges.h"

namespace brindle {

// Rows of up to 32 cells packed in a word: cell x in bit x.
inline constexpr int MaxBasinWidth = 32;

// One step of a row of `width` cells (1 .. MaxBasinWidth) under one rule,
// with edges other than open, computed a byte of cells at a time.
class RowStep {
public:
    RowStep(int rule, int width, Edges edges);
    std::uint64_t operator()(std::uint64_t row) const;

private:
    int width_;
    Edges edges_;
    std::uint64_t mask_;
    // The next states of 8 cells from the 10 cells around them.
    std::uint8_t bytes_[1024];
};

// One attractor and the rows that reach it.
struct Basin {
    std::uint64_t period = 0;   // rows on the attractor's cycle
    std::uint64_t size = 0;     // rows in the basin, the cycle's included
    std::uint64_t height = 0;   // the most steps a row of it takes to reach the cycle
    std::uint64_t gardens = 0;  // its rows that no row steps to
    // The attractor's least row; on the ring, the least of its rows'
    // rotations, so that basins that are rotations of each other share it.
    std::uint64_t attractor = 0;
};

// Basins that are alike: on the ring, rotations of each other (the same
// attractor and figures), counted once with how many there are; on other
// edges every basin stands alone.
struct BasinKind {
    Basin basin;
    std::uint64_t count = 0;
};

// Whether a field lists kind a before kind b: the larger basin first, then
// by period, height, gardens and attractor, the smallest first.
bool ListedBefore(const Basin& a, const Basin& b);

// Every basin of the 2^width rows under rule, by kind, in ListedBefore's
// order.
struct BasinField {
    int rule = 0;
    int width = 0;
    Edges edges = Edges::Ring;
    std::vector<BasinKind> kinds;

    std::uint64_t Basins() const;
};

// The row classes, the most kinds of basin there can be: the necklaces of
// `width` beads of two colours on the ring, (1 / width) times the sum over
// width's divisors d of phi(width / d) 2^d; every row alone on other edges.
std::uint64_t RowClassCount(int width, Edges edges);

// The most memory ComputeBasinField takes for so many cells, whatever the
// rule: a bit a row class (a row, or on the ring a necklace, at its least
// row, below 2^(width-2) but for the rare necklaces with no two dead cells
// side by side, listed beside) for each of its marks; a record for every
// class two or more classes step to (the joins) and a kind for every
// cycle, at most a record or a kind a class, as under the identity; each
// in whole pages.
std::uint64_t BasinFieldBytes(int width, Edges edges);

// Why the basin field of so many cells cannot be computed here (too wide,
// more memory than the machine has free, or open edges), or nothing. The
// memory message gives the bytes needed and the bytes available.
std::optional<std::string> BasinFieldRefusal(int width, Edges edges);
// The same with the memory available given, or unknown.
std::optional<std::string> BasinFieldRefusal(int width, Edges edges, std::optional<std::uint64_t> available);

// Told now and then how far the passes over the row classes have got, of
// how far they go.
using BasinFieldProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Each row class is stepped when needed, never stored, and passed once by
// a chain from a Garden of Eden or a join (see ComputeChainedKinds); the
// largest heights are those of the Gardens of Eden. On the ring, rows are
// taken a rotation class (a necklace) at a time, as the step commutes with
// rotation: a row's height and whether it is a Garden of Eden are its
// class's, and a class of attractors' rows divide evenly among its basins.
// Width and edges as BasinFieldRefusal allows. `threads`: 0 every core,
// else that many threads (1: this thread alone); the field is the same
// whatever the count. `progress` is told on this thread alone.
BasinField ComputeBasinField(int rule, int width, Edges edges, const BasinFieldProgress& progress = {},
                             int threads = 0);

}  // namespace brindle
