#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "core/edges.h"
#include "core/uniform_below.h"

namespace brindle {

// A Derrida plot: how far apart two rows are after a few steps, as a
// function of how far apart they started. For a distance of k cells, pairs
// of rows of W cells are drawn, a uniformly random row and its copy with
// exactly k distinct cells flipped; both are stepped T times under the
// rule and edges, and their Hamming distance then, divided by W, is
// averaged over the pairs.
//
// The drawing is the contract that makes a point reproducible: every point
// starts its own std::mt19937_64 seeded with `seed`, so a point depends on
// the rule, W, the edges, T, the samples, the seed and k alone (not on the
// other points asked for), and then draws its pairs one after the other,
// each as:
// 1. the row: the next ceil(W / 64) outputs, word w of the row (cells
//    64w .. 64w + 63, cell x in bit x % 64) the (w+1)-th of them, the bits
//    past cell W-1 dropped;
// 2. the cells flipped, by Floyd's sampling: with m = min(k, W - k), for
//    j = W - m .. W - 1 in turn, t = Below(j + 1); t is taken unless it
//    was taken before, j then. When m = k those m cells are flipped; else
//    (more than half the row) the other W - m are.
// Below(n) (UniformBelow), uniform over 0 .. n-1, is Lemire's: x the next output, the
// high word of the 128-bit product x * n, x drawn again while the low word
// is below 2^64 mod n.
// (Points thus share their first pair's row, and their samples are not
// independent of each other's; each point's pairs are.)
struct DerridaPairs {
    int rule = 0;
    int width = 1;  // W, as a BitRing takes it
    Edges edges = Edges::Ring;
    // T: open edges look ahead exactly T steps, so the line stays finite.
    std::int64_t steps = 1;
    std::int64_t samples = 1;
    std::uint64_t seed = 0;
};

// One point of the plot: the pairs `cells` apart, their distance before
// (cells / W), the mean distance after T steps and its standard error
// (the sample's standard deviation over sqrt(samples); 0 for one sample).
struct DerridaPoint {
    int cells = 0;
    double before = 0;
    double after = 0;
    double standardError = 0;
};

// Told now and then (after about 2^18 words of work at most: a word of a
// row drawn or stepped, a cell drawn) how many of the call's pairs are
// done; it may throw to stop.
using DerridaProgress = std::function<void(std::int64_t pairs)>;

// The cells flipped for a distance d in [0, 1]: d * W rounded to the
// nearest whole number, halves up.
int DerridaCells(double distance, int width);

// The plot's usual distances: j/20 for j = 0 .. 20, each j * W / 20
// rounded to whole cells (exactly, halves up), those already listed left
// out: below 20 cells, every distance 0, 1/W .. 1.
std::vector<int> DefaultDerridaCells(int width);

DerridaPoint DerridaPointAt(const DerridaPairs& pairs, int cells, const DerridaProgress& progress = {});

// The points for these distances in cells (0 .. W each), in their order;
// the progress counts the pairs of every point.
std::vector<DerridaPoint> DerridaCurve(const DerridaPairs& pairs, const std::vector<int>& cells,
                                       const DerridaProgress& progress = {});

// The Derrida coefficient: the plot's slope at the origin, estimated at
// its smallest distance d1 = 1/W as after(d1) / d1, that is W times the
// point at one cell: the mean number of cells in which rows one cell
// apart differ after T steps. With the standard error of that mean.
struct DerridaSlope {
    double slope = 0;
    double standardError = 0;
};
DerridaSlope DerridaCoefficient(const DerridaPairs& pairs, const DerridaProgress& progress = {});

}  // namespace brindle
