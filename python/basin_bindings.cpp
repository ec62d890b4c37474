// brindle._core's basins: the field by kind, its statistics, the rows'
// in-degrees.

#include "python/basin_bindings.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/attractor_jumps.h"
#include "core/basin_field.h"
#include "core/row_basin.h"
#include "core/state_space.h"
#include "core/thread_team.h"
#include "python/module_support.h"

namespace brindle {
namespace {

void CheckWidth(int width, int most) {
    if (width < 1 || width > most)
        throw py::value_error("width must be a whole number from 1 to " + std::to_string(most) + ", not " +
                              std::to_string(width));
}

// Refuses, with its figure, what the state space's work would not fit.
void RefuseStateSpace(const std::string& what, int width, Edges edges, std::uint64_t needed) {
    if (const auto refusal = StateSpaceRefusal(what, width, edges, needed)) throw py::value_error(*refusal);
}

// The attractors of the kinds, one row of cells a kind.
py::array_t<std::uint8_t> Attractors(const BasinField& field) {
    py::array_t<std::uint8_t> attractors({static_cast<py::ssize_t>(field.kinds.size()), py::ssize_t{field.width}});
    std::uint8_t* cell = attractors.mutable_data();
    for (const BasinKind& kind : field.kinds)
        for (int x = 0; x < field.width; ++x) *cell++ = static_cast<std::uint8_t>((kind.basin.attractor >> x) & 1);
    return attractors;
}

// The basin field's kinds, largest first: their figures (count, period,
// size, height, gardens), one row of five a kind, and their attractors, one
// row of cells a kind.
py::tuple BasinKinds(int rule, int width, const std::string& edgesName, int threads) {
    const int checkedRule = RuleOf(rule);
    const Edges edges = EndedEdgesOf(edgesName);
    CheckWidth(width, MaxBasinWidth);
    if (const auto refusal = BasinFieldRefusal(width, edges)) throw py::value_error(*refusal);
    const BasinField field = WithoutTheGil([&](InterruptCheck& check) {
        return ComputeBasinField(
            checkedRule, width, edges, [&](std::uint64_t, std::uint64_t) { check(); }, threads);
    });
    py::array_t<std::uint64_t> figures({static_cast<py::ssize_t>(field.kinds.size()), py::ssize_t{5}});
    std::uint64_t* figure = figures.mutable_data();
    for (const BasinKind& kind : field.kinds) {
        const Basin& b = kind.basin;
        for (const std::uint64_t value : {kind.count, b.period, b.size, b.height, b.gardens}) *figure++ = value;
    }
    return py::make_tuple(figures, Attractors(field));
}

// The kinds as BasinKinds gives them with their statistics: figures
// (count, period, size, height, gardens, most predecessors, trees, largest
// tree) a row of eight a kind, shares (share, garden share, mean height) a
// row of three, and the attractors.
py::tuple BasinStatsKinds(int rule, int width, const std::string& edgesName, int threads) {
    const int checkedRule = RuleOf(rule);
    const Edges edges = EndedEdgesOf(edgesName);
    CheckWidth(width, MaxBasinWidth);
    if (const auto refusal = BasinStatsRefusal(width, edges)) throw py::value_error(*refusal);
    const BasinStats stats = WithoutTheGil([&](InterruptCheck& check) {
        return ComputeBasinStats(
            checkedRule, width, edges, [&](std::uint64_t, std::uint64_t) { check(); }, threads);
    });
    const auto kinds = static_cast<py::ssize_t>(stats.field.kinds.size());
    py::array_t<std::uint64_t> figures({kinds, py::ssize_t{8}});
    py::array_t<double> shares({kinds, py::ssize_t{3}});
    std::uint64_t* figure = figures.mutable_data();
    double* share = shares.mutable_data();
    for (std::size_t k = 0; k < stats.field.kinds.size(); ++k) {
        const BasinKind& kind = stats.field.kinds[k];
        const Basin& b = kind.basin;
        const BasinShape& s = stats.shapes[k];
        for (const std::uint64_t value :
             {kind.count, b.period, b.size, b.height, b.gardens, s.mostPredecessors, s.trees, s.largestTree})
            *figure++ = value;
        for (const double value : {ShareOfRows(kind, width), GardenShare(b), MeanHeight(b, s)}) *share++ = value;
    }
    return py::make_tuple(figures, shares, Attractors(stats.field));
}

// Element k: the rows with exactly k predecessors.
py::array_t<std::uint64_t> InDegrees(int rule, int width, const std::string& edgesName) {
    const int checkedRule = RuleOf(rule);
    const Edges edges = EndedEdgesOf(edgesName);
    CheckWidth(width, MaxStateSpaceWidth);
    RefuseStateSpace("the in-degrees", width, edges, InDegreeHistogramBytes(width));
    const std::vector<std::uint64_t> histogram = WithoutTheGil([&](InterruptCheck& check) {
        return InDegreeHistogram(checkedRule, width, edges, [&](std::uint64_t, std::uint64_t) { check(); });
    });
    py::array_t<std::uint64_t> counts(static_cast<py::ssize_t>(histogram.size()));
    std::copy(histogram.begin(), histogram.end(), counts.mutable_data());
    return counts;
}

// A row's period, transient and attractor (a row of cells), and its
// basin's size and height when its field was computed.
py::dict BasinOf(int rule, const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& cells,
                 const std::string& edgesName, int threads) {
    const CellRow row = RowOf(cells);
    const int checkedRule = RuleOf(rule);
    const Edges edges = EndedEdgesOf(edgesName);
    if (row.size() > static_cast<std::size_t>(MaxRowBasinWidth))
        throw py::value_error("row must have 1 to 64 cells, not " + std::to_string(row.size()));
    const int width = static_cast<int>(row.size());
    std::uint64_t bits = 0;
    for (int x = 0; x < width; ++x) bits |= std::uint64_t{row[static_cast<std::size_t>(x)]} << x;
    const RowBasin found = WithoutTheGil([&](InterruptCheck& check) {
        return BasinOfRow(
            checkedRule, bits, width, edges, [&](std::uint64_t, std::uint64_t) { check(); }, threads);
    });
    py::array_t<std::uint8_t> attractor(width);
    for (int x = 0; x < width; ++x) attractor.mutable_data()[x] = static_cast<std::uint8_t>((found.attractor >> x) & 1);
    py::dict basin;
    basin["period"] = found.period;
    basin["transient"] = found.transient;
    basin["attractor"] = attractor;
    if (found.size) basin["size"] = *found.size;
    if (found.height) basin["height"] = *found.height;
    return basin;
}

// Row a, column b: the share of kind a's flips that drain into kind b, the
// kinds in the field's order. The square is refused before it is made when
// it would not fit.
py::array_t<double> JumpGraph(int rule, int width, const std::string& edgesName) {
    const int checkedRule = RuleOf(rule);
    const Edges edges = EndedEdgesOf(edgesName);
    CheckWidth(width, MaxStateSpaceWidth);
    RefuseStateSpace("the attractor jumps", width, edges, AttractorJumpsBytes(width, edges));
    std::optional<AttractorJumps> jumps;
    WithoutTheGil([&](InterruptCheck& check) {
        jumps.emplace(checkedRule, width, edges, [&](std::uint64_t, std::uint64_t) { check(); });
    });
    const std::uint64_t kinds = jumps->Field().kinds.size();
    RefuseUnlessItFits(kinds * kinds * sizeof(double),
                       "the jump graph of " + std::to_string(kinds) + " kinds of basin");
    py::array_t<double> graph({static_cast<py::ssize_t>(kinds), static_cast<py::ssize_t>(kinds)});
    double* shares = graph.mutable_data();
    WithoutTheGil([&](InterruptCheck& check) {
        std::fill(shares, shares + kinds * kinds, 0.0);
        for (std::size_t from = 0; from < kinds; ++from) {
            check();
            const auto flips = static_cast<double>(jumps->FlipsOf(from));
            for (const Jump& jump : jumps->From(from, [&](std::uint64_t, std::uint64_t) { check(); }))
                shares[from * kinds + jump.to] = static_cast<double>(jump.flips) / flips;
        }
    });
    return graph;
}

// The row of `width` cells with its cells in the other order: the engine's
// name of a row (cell x in bit x) and Python's (column 0 the most
// significant digit) turn into each other.
std::uint32_t Reversed(std::uint32_t row, int width) {
    row = ((row >> 1) & 0x55555555u) | ((row & 0x55555555u) << 1);
    row = ((row >> 2) & 0x33333333u) | ((row & 0x33333333u) << 2);
    row = ((row >> 4) & 0x0F0F0F0Fu) | ((row & 0x0F0F0F0Fu) << 4);
    row = ((row >> 8) & 0x00FF00FFu) | ((row & 0x00FF00FFu) << 8);
    row = (row >> 16) | (row << 16);
    return row >> (32 - width);
}

// Every row's successor, basin, height and whether it is a Garden of
// Eden, indexed by the row as Python writes it as an integer (column 0 the
// most significant digit), the successors so written too; the basins
// numbered from 0 in the order of their first rows so written; and the
// index of each basin's kind among the field's kinds.
py::tuple StateSpaceArrays(int rule, int width, const std::string& edgesName) {
    const int checkedRule = RuleOf(rule);
    const Edges edges = EndedEdgesOf(edgesName);
    CheckWidth(width, MaxStateSpaceWidth);
    const std::uint64_t rows = std::uint64_t{1} << width;
    RefuseStateSpace("the state space", width, edges,
                     StateSpaceKindsBytes(width, edges) + rows * (3 * sizeof(std::uint32_t) + 2));
    const auto length = static_cast<py::ssize_t>(rows);
    py::array_t<std::uint32_t> successor(length), basin(length), height(length);
    py::array_t<bool> garden(length);
    std::uint32_t *next = successor.mutable_data(), *basins = basin.mutable_data(), *heights = height.mutable_data();
    bool* gardens = garden.mutable_data();
    std::vector<std::uint32_t> kindOfBasin;
    WithoutTheGil([&](InterruptCheck& check) {
        StateSpace space = ComputeStateSpace(checkedRule, width, edges, [&](std::uint64_t, std::uint64_t) { check(); });
        std::vector<std::uint32_t> kindOf = KindsOfBasins(space).kindOfBasin;
        // Read in the engine's order, written in Python's: the stores land
        // anywhere, but need not be waited for as loads would.
        for (std::uint64_t row = 0; row < rows; ++row) {
            const std::uint32_t i = Reversed(static_cast<std::uint32_t>(row), width);
            next[i] = Reversed(space.successor[row], width);
            basins[i] = space.basin[row];
            heights[i] = space.height[row];
            gardens[i] = space.predecessors[row] == 0;
            if (row % 65536 == 0) check();
        }
        std::vector<std::uint32_t> number(space.basins, ~std::uint32_t{0});
        kindOfBasin.resize(space.basins);
        std::uint32_t numbered = 0;
        for (std::uint64_t i = 0; i < rows; ++i) {
            std::uint32_t& b = number[basins[i]];
            if (b == ~std::uint32_t{0}) {
                b = numbered++;
                kindOfBasin[b] = kindOf[basins[i]];
            }
            basins[i] = b;
            if (i % 65536 == 0) check();
        }
    });
    py::array_t<std::uint32_t> kinds(static_cast<py::ssize_t>(kindOfBasin.size()));
    std::copy(kindOfBasin.begin(), kindOfBasin.end(), kinds.mutable_data());
    return py::make_tuple(successor, basin, height, garden, kinds);
}

}  // namespace

void DefineBasins(py::module_& module, py::dict& bounds) {
    module.def("basins", &BasinKinds);
    module.def("basin_stats", &BasinStatsKinds);
    module.def("in_degrees", &InDegrees);
    module.def("basin_of", &BasinOf);
    module.def("jump_graph", &JumpGraph);
    module.def("state_space", &StateSpaceArrays);
    bounds["basin_width"] = py::make_tuple(1, MaxBasinWidth);
    bounds["state_space_width"] = py::make_tuple(1, MaxStateSpaceWidth);
    bounds["threads"] = py::make_tuple(1, MaxThreads);
}

}  // namespace brindle
