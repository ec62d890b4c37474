#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/basin_field.h"
#include "core/edges.h"

namespace brindle {

// Every row of a state space has its index, a 32-bit word, as its name, so
// that no count of rows, basins or predecessors can outgrow one.
inline constexpr int MaxStateSpaceWidth = 31;

// Every row of `width` cells under one rule and where it goes, a word a row
// each, indexed by the row (cell x in bit x).
struct StateSpace {
    int rule = 0;
    int width = 0;
    Edges edges = Edges::Ring;
    std::vector<std::uint32_t> successor;  // the row it steps to
    // Its basin: the basins are numbered from 0 in the order of their least
    // rows, so that every row drains into a basin numbered at most itself.
    std::vector<std::uint32_t> basin;
    std::vector<std::uint32_t> height;        // steps to its cycle, 0 on it
    std::vector<std::uint32_t> predecessors;  // the rows that step to it
    std::uint64_t basins = 0;
};

// The basins of a state space by kind, as ComputeBasinField lists them
// (kinds: rotations of each other on the ring, every basin alone on other
// edges), and the index in `field.kinds` of every basin's kind.
struct StateSpaceKinds {
    BasinField field;
    std::vector<std::uint32_t> kindOfBasin;
};

// Told now and then how much of the work is done, of how much.
using StateSpaceProgress = BasinFieldProgress;

// The most memory each computation takes for so many cells, whatever the
// rule: ComputeStateSpace's arrays; those and KindsOfBasins' (a word or two
// a basin, a kind a row class, as under the identity); and those of
// ComputeBasinStats, the basin field's marks and a larger record a join,
// and a shape beside every kind.
std::uint64_t StateSpaceBytes(int width);
std::uint64_t StateSpaceKindsBytes(int width, Edges edges);
std::uint64_t BasinStatsBytes(int width, Edges edges);

// Why `what` ("the state space", "the basin statistics", ...) of so many
// cells cannot be computed here: open edges, a width out of 1 ..
// MaxStateSpaceWidth, or more than the `needed` bytes available (the
// message gives both); or nothing.
std::optional<std::string> StateSpaceRefusal(const std::string& what, int width, Edges edges, std::uint64_t needed);
std::optional<std::string> StateSpaceRefusal(const std::string& what, int width, Edges edges, std::uint64_t needed,
                                             std::optional<std::uint64_t> available);

// Each row is stepped once; the rows off the cycles are peeled from the
// Gardens of Eden inward, and settled from the cycles outward. Width and
// edges as StateSpaceRefusal allows.
StateSpace ComputeStateSpace(int rule, int width, Edges edges, const StateSpaceProgress& progress = {});

// The field the state space holds: the figures ComputeBasinField gives, in
// its order.
StateSpaceKinds KindsOfBasins(const StateSpace& space);

// What a kind's rows are like beyond the field's figures, alike in every
// basin of the kind. A tree is rooted at each row of the cycle: the rows
// whose walks reach the cycle first there, the root included.
struct BasinShape {
    std::uint64_t mostPredecessors = 0;  // the largest in-degree of one of its rows
    std::uint64_t trees = 0;             // the cycle's rows whose tree holds more than the root
    std::uint64_t largestTree = 0;       // the rows of its largest tree
    std::uint64_t heightSum = 0;         // its rows' heights together
};

// A basin field with the shape of every kind, shapes[k] that of kinds[k].
struct BasinStats {
    BasinField field;
    std::vector<BasinShape> shapes;
};

// The kind's basins' rows as a share of all 2^width rows.
double ShareOfRows(const BasinKind& kind, int width);
// The basin's Gardens of Eden as a share of its rows.
double GardenShare(const Basin& basin);
// The mean of its rows' heights.
double MeanHeight(const Basin& basin, const BasinShape& shape);

// Why the basin statistics of so many cells cannot be computed here, as
// BasinFieldRefusal says it of the field (widths 1 to MaxBasinWidth), with
// BasinStatsBytes; or nothing.
std::optional<std::string> BasinStatsRefusal(int width, Edges edges);
std::optional<std::string> BasinStatsRefusal(int width, Edges edges, std::optional<std::uint64_t> available);

// The field and its shapes, through the field's chains, each join's tree
// gathered as it is settled. Width and edges as BasinStatsRefusal allows;
// `threads` as ComputeBasinField takes them.
BasinStats ComputeBasinStats(int rule, int width, Edges edges, const StateSpaceProgress& progress = {},
                             int threads = 0);

// How many rows of `width` cells have exactly k predecessors, for k from 0
// to the most any row has: the rows are stepped once, a count kept a row.
std::vector<std::uint64_t> InDegreeHistogram(int rule, int width, Edges edges, const StateSpaceProgress& progress = {});
// Its memory: a word a row.
std::uint64_t InDegreeHistogramBytes(int width);

}  // namespace brindle
