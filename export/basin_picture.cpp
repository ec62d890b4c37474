/*
 * Lays basins out as lists of discs, lines, dots, arrows and texts in picture units, then paints
 * those lists as pixels or writes them as SVG. DrawBasinField places the kinds of basin in rows of
 * panels: narrow fields get their rows drawn as trees around the attractor from a successor graph,
 * wider ones the attractor on a disc. DrawJumpGraph fills the same kind of picture with a circle
 * of nodes joined by arrows. RasteriseBasinPicture and WriteBasinSvg then read the finished
 * picture in one painting order (discs, tree lines, cycle lines, arrows, dots, texts), so that
 * later shapes cover earlier ones. DotAt goes the other way, from a point in picture units back to
 * a dot.
 */
#include "export/basin_picture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <numbers>

#include "export/svg_picture.h"

namespace brindle {
namespace {

// These lengths are in picture units; the raster multiplies them by its scale.
constexpr int Margin = 12;
constexpr int Gap = 12;
constexpr int MaxRowWidth = 1440;
constexpr int MinSide = 140;
constexpr int MaxSide = 420;
// Two lines of text start 2 units below a panel's square, so 2 units stay free under them.
constexpr int CaptionHeight = 2 * BasinLineHeight + 4;

constexpr ColorValue TextColor = MakeColor(32, 32, 32);
constexpr ColorValue TreeLineColor = MakeColor(168, 168, 168);
constexpr ColorValue CycleColor = MakeColor(0, 0, 0);
constexpr ColorValue GardenColor = MakeColor(217, 72, 15);
constexpr ColorValue DiscColor = MakeColor(222, 232, 244);
constexpr ColorValue NearColor = MakeColor(31, 78, 154);
constexpr ColorValue FarColor = MakeColor(150, 194, 240);
constexpr ColorValue ArrowColor = MakeColor(70, 120, 210);

// Every row's successor and its predecessors, listed together.
struct StateGraph {
    std::vector<std::uint32_t> next;
    std::vector<std::uint32_t> firstPredecessor;  // 2^n + 1 offsets into predecessors
    // Those of row r lie from firstPredecessor[r] up to, not including, firstPredecessor[r + 1],
    // in ascending order; equal offsets mean that r has none.
    std::vector<std::uint32_t> predecessors;
};

// A counting sort of the rows by successor. With four rows whose successors are 0, 2, 0, 2 the
// offsets become 0, 2, 2, 4, 4 and the predecessors 0, 2, 1, 3: rows 0 and 2 lead to row 0, rows 1
// and 3 to row 2, and rows 1 and 3 have no predecessor.
StateGraph MakeStateGraph(const BasinField& field) {
    const RowStep step(field.rule, field.width, field.edges);
    // The shift needs a width below 32; DrawBasinField builds the graph for widths up to
    // MaxWholeBasinWidth alone.
    const std::uint32_t rows = std::uint32_t{1} << field.width;
    StateGraph graph;
    graph.next.resize(rows);
    graph.firstPredecessor.assign(std::size_t{rows} + 1, 0);
    for (std::uint32_t row = 0; row < rows; ++row) {
        graph.next[row] = static_cast<std::uint32_t>(step(row));
        // Counted one place late, so that the running sum below turns the counts straight into the
        // start of each row's group.
        ++graph.firstPredecessor[graph.next[row] + 1];
    }
    for (std::uint32_t row = 0; row < rows; ++row) graph.firstPredecessor[row + 1] += graph.firstPredecessor[row];
    graph.predecessors.resize(rows);
    // A copy of the starts to move along while filling, because the offsets themselves must stay
    // as they are for the readers of the graph.
    std::vector<std::uint32_t> filled(graph.firstPredecessor.begin(), graph.firstPredecessor.end() - 1);
    for (std::uint32_t row = 0; row < rows; ++row) graph.predecessors[filled[graph.next[row]]++] = row;
    return graph;
}

// Where a panel's drawing goes: its centre and the radius it may fill.
struct PanelPlace {
    float x, y, radius;
};

// A single attractor row sits at the centre, and a cycle without trees takes most of the panel.
// Otherwise the ring grows by 0.02 of the radius for each row of the cycle, up to 0.45 from period
// 18 on, which leaves more than half the radius to the trees.
float AttractorRadius(const Basin& basin, float radius) {
    if (basin.period == 1) return 0;
    if (basin.height == 0) return 0.6f * radius;
    return radius * std::min(0.45f, 0.1f + 0.02f * static_cast<float>(basin.period));
}

// Dividing by the root of the number of rows keeps the total area of the dots about level. At
// radius 204, 1024 rows give 91.8 / 32, about 2.9; 100 rows would give 9.2 and are held at 3.5.
float DotRadius(std::uint64_t rows, float radius) {
    return std::clamp(0.45f * radius / std::sqrt(static_cast<float>(rows)), 0.9f, 3.5f);
}

// Dots on a ring of this radius stay apart.
float CycleDotRadius(std::uint64_t period, float ring, float most) {
    if (period <= 1) return most;
    // Neighbours are about 6.28 * ring / period apart and a dot is 2.4 * ring / period across,
    // before the bounds apply. `most` must not be under 0.9, or the clamp is undefined; the
    // callers pass at least 1.26.
    return std::clamp(1.2f * ring / static_cast<float>(period), 0.9f, most);
}

// The rows of one basin laid out: the attractor's rows on a ring, each
// with an angle that grows with the leaves of the tree that drains into
// it, and each tree row at its height's distance out, in the middle of
// its share of its successor's angle.
class WholeBasinDrawing {
public:
    // Both arguments are kept by reference and must outlive the drawing. By the time of Draw,
    // onCycle needs a zero for each row of the graph.
    WholeBasinDrawing(const StateGraph& graph, std::vector<std::uint8_t>& onCycle) : graph_(graph), onCycle_(onCycle) {}

    // Collect must run before Share, which relies on the order of the nodes, and both before any
    // position is worked out. The shapes are appended, so that one picture can take many basins.
    void Draw(const Basin& basin, PanelPlace place, BasinPicture& picture) {
        Collect(static_cast<std::uint32_t>(basin.attractor));
        Share();
        const float inner = AttractorRadius(basin, place.radius);
        // The tallest tree row lands on the panel's radius; without trees there is no height to
        // divide by.
        const float step = basin.height == 0 ? 0 : (place.radius - inner) / static_cast<float>(basin.height);
        const float dot = DotRadius(nodes_.size(), place.radius);
        const float cycleDot = CycleDotRadius(basin.period, inner, 1.4f * dot);
        std::vector<std::pair<float, float>> at(nodes_.size());
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Node& node = nodes_[i];
            // The middle of the node's share, less a quarter turn so that angle 0 points up. As y
            // grows downwards, the angles run clockwise.
            const float angle = node.start + node.share / 2 - std::numbers::pi_v<float> / 2;
            const float distance = inner + step * static_cast<float>(node.height);
            at[i] = {place.x + distance * std::cos(angle), place.y + distance * std::sin(angle)};
        }
        const std::size_t period = cycleLength_;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Node& node = nodes_[i];
            if (node.parent >= 0) {
                const auto& [px, py] = at[static_cast<std::size_t>(node.parent)];
                picture.lines.push_back({at[i].first, at[i].second, px, py, false});
            } else if (period > 1) {
                // Nodes without a parent are the first `period` of the list, so the index after
                // the last one wraps to the first and closes the cycle. A fixed point gets no line
                // to itself.
                const auto& [nx, ny] = at[(i + 1) % period];
                picture.lines.push_back({at[i].first, at[i].second, nx, ny, true});
            }
        }
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Node& node = nodes_[i];
            // Two equal offsets mean an empty group of predecessors: no row leads to this one.
            const bool garden = graph_.firstPredecessor[node.row] == graph_.firstPredecessor[node.row + 1];
            // The basin's height goes with each dot, because BasinDotColor scales the shade by it
            // and sees nothing but the dot.
            picture.dots.push_back({at[i].first, at[i].second, node.height == 0 ? cycleDot : dot, node.row, node.height,
                                    garden, static_cast<std::uint32_t>(basin.height)});
        }
        // Collect marked the attractor's rows alone, so clearing those leaves the shared marks all
        // zero for the next basin without a pass over the whole field.
        for (std::size_t i = 0; i < period; ++i) onCycle_[nodes_[i].row] = 0;
    }

private:
    struct Node {
        std::uint32_t row;
        std::int32_t parent;  // the successor's node; -1 on the attractor
        // Steps from this row to the attractor, 0 on the attractor itself.
        std::uint32_t height;
        // Tree ends at or above this node; a node with nothing draining into it counts as one.
        std::uint32_t leaves = 0;
        // The slice of the circle given to the node and all that drains into it, in radians: where
        // it begins and how wide it is.
        float start = 0, share = 0;
    };

    // The attractor's rows first, in their order, then the trees breadth
    // first, so that every row comes after its successor.
    void Collect(std::uint32_t attractor) {
        nodes_.clear();
        std::uint32_t row = attractor;
        // The body runs before the test because a fixed point is its own successor. `attractor`
        // must lie on a cycle, otherwise the walk never comes back to it.
        do {
            nodes_.push_back({row, -1, 0});
            onCycle_[row] = 1;
            row = graph_.next[row];
        } while (row != attractor);
        cycleLength_ = nodes_.size();
        // The list serves as its own queue: the size is read afresh each round and the loop ends
        // once no node has added another. For the successors 0, 2, 0, 2 and attractor 0 it becomes
        // 0, 2, 1, 3 with heights 0, 1, 2, 2.
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const std::uint32_t at = nodes_[i].row;
            for (std::uint32_t k = graph_.firstPredecessor[at]; k < graph_.firstPredecessor[at + 1]; ++k) {
                const std::uint32_t before = graph_.predecessors[k];
                // A cycle row is also a predecessor of its successor; without this test it would
                // enter again as a tree row and the list would never end. Tree rows need no mark,
                // since a row has one successor and so is met once.
                if (onCycle_[before] == 0)
                    nodes_.push_back({before, static_cast<std::int32_t>(i), nodes_[i].height + 1});
            }
        }
    }

    // Works in two passes over the list: backwards to add up the leaves, then forwards to hand out
    // the angles.
    void Share() {
        // Going backwards, a node is reached after all that drains into it, so its count is
        // complete when it is passed to its successor.
        for (std::size_t i = nodes_.size(); i-- > 0;) {
            Node& node = nodes_[i];
            node.leaves = std::max<std::uint32_t>(node.leaves, 1);
            if (node.parent >= 0) nodes_[static_cast<std::size_t>(node.parent)].leaves += node.leaves;
        }
        std::uint64_t total = 0;
        // The attractor's rows already hold the leaves of their trees; adding the tree nodes too
        // would count them twice. The sum is at least 1, so it can be divided by.
        for (std::size_t i = 0; i < cycleLength_; ++i) total += nodes_[i].leaves;
        const float whole = 2 * std::numbers::pi_v<float>;
        // For each node, the angle at which its next child's slice begins.
        std::vector<float> cursor(nodes_.size());
        float angle = 0;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            Node& node = nodes_[i];
            // With a cycle of two rows carrying 1 and 3 leaves, the shares are 0.25 + 0.125 =
            // 0.375 and 0.25 + 0.375 = 0.625 of the ring, together the whole of it.
            if (node.parent < 0) {
                node.start = angle;
                // Half the ring shared evenly keeps it round; half by the
                // leaves gives the larger trees room.
                node.share = whole * (0.5f / static_cast<float>(cycleLength_) +
                                      0.5f * static_cast<float>(node.leaves) / static_cast<float>(total));
                angle += node.share;
            } else {
                const auto up = static_cast<std::size_t>(node.parent);
                // A node's children have its leaf count between them, so their slices fill its own
                // without overlap. The parent comes earlier in the list, so its share and cursor
                // are already set.
                node.share = nodes_[up].share * static_cast<float>(node.leaves) / static_cast<float>(nodes_[up].leaves);
                node.start = cursor[up];
                cursor[up] += node.share;
            }
            cursor[i] = node.start;
        }
    }

    const StateGraph& graph_;
    // One byte a row, shared by all basins of the field; nonzero only while Draw is at work on the
    // attractor that holds the row.
    std::vector<std::uint8_t>& onCycle_;
    std::vector<Node> nodes_;
    // The attractor is the first cycleLength_ entries of nodes_.
    std::size_t cycleLength_ = 0;
};

// An attractor alone: its rows as dots on a ring (or the ring as a line
// when they are too many), on a disc whose area is the basin's size.
void DrawAttractor(const Basin& basin, const RowStep& step, PanelPlace place, float discRadius, BasinPicture& picture) {
    picture.discs.push_back({place.x, place.y, std::max(discRadius, 1.5f)});
    // The ring follows the disc's size but has 6 units added, so that a cycle on a tiny disc can
    // still be made out: a disc of 5 gets a ring of 9. It is held at 0.45 of the panel's radius.
    const float inner = basin.period == 1 ? 0 : std::min(0.45f * place.radius, 0.6f * discRadius + 6);
    // A part of a full turn, from 0 to 1, as a point on the ring, clockwise from the top.
    const auto point = [&](double part) {
        const double angle = 2 * std::numbers::pi * part - std::numbers::pi / 2;
        return std::pair<float, float>{place.x + inner * static_cast<float>(std::cos(angle)),
                                       place.y + inner * static_cast<float>(std::sin(angle))};
    };
    // A long cycle becomes a closed line of 180 sides, two degrees each, whatever its period. It
    // adds no dots, so DotAt finds no row on it.
    if (basin.period > MostCycleDots) {
        constexpr int Sides = 180;
        for (int k = 0; k < Sides; ++k) {
            const auto [x1, y1] = point(static_cast<double>(k) / Sides);
            const auto [x2, y2] = point(static_cast<double>(k + 1) / Sides);
            picture.lines.push_back({x1, y1, x2, y2, true});
        }
        return;
    }
    const auto period = static_cast<double>(basin.period);
    std::uint64_t row = basin.attractor;
    // The rows are stepped one by one from the attractor, so they stand round the ring in the
    // order in which they follow each other.
    for (std::uint64_t k = 0; k < basin.period; ++k, row = step(row)) {
        const auto [x, y] = point(static_cast<double>(k) / period);
        if (basin.period > 1) {
            // For the last row this is part 1, the same point as part 0, which closes the ring.
            const auto [nx, ny] = point(static_cast<double>(k + 1) / period);
            picture.lines.push_back({x, y, nx, ny, true});
        }
        // Rows on a cycle have a predecessor, so none is a garden; height 0 gives them the cycle's
        // colour.
        picture.dots.push_back({x, y, CycleDotRadius(basin.period, inner, 3.0f), row, 0, false, 0});
    }
}

// Four alike basins read "4 basins, period 3", a single one just "period 3".
std::string Caption(const BasinKind& kind) {
    const Basin& basin = kind.basin;
    std::string text = "period " + std::to_string(basin.period);
    if (kind.count > 1) text = std::to_string(kind.count) + " basins, " + text;
    return text;
}

std::string RowsCaption(const Basin& basin) {
    return std::to_string(basin.size) + (basin.size == 1 ? " row" : " rows") + ", height " +
           std::to_string(basin.height);
}

// The words stay in lower case because Glyphs has no capitals: the raster would leave those blank.
std::string EdgesWord(Edges edges) {
    switch (edges) {
        case Edges::Ring:
            return "ring";
        case Edges::Dead:
            return "dead edges";
        case Edges::Live:
            return "live edges";
        case Edges::Mirror:
            return "mirror edges";
        case Edges::Open:
            return "open edges";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

}  // namespace

// Heading and legend come first, then the panels from left to right in shelves, then a line for
// the kinds left out. The picture's width and height are known only at the end, from the furthest
// edges reached.
BasinPicture DrawBasinField(const BasinField& field) {
    BasinPicture picture;
    picture.cells = field.width;
    const bool whole = field.width <= MaxWholeBasinWidth;
    StateGraph graph;
    std::vector<std::uint8_t> onCycle;
    if (whole) {
        graph = MakeStateGraph(field);
        onCycle.assign(graph.next.size(), 0);
    }
    // Made even when the field is too wide for whole basins; it then refers to an empty graph and
    // Draw is not called.
    WholeBasinDrawing drawing(graph, onCycle);
    const RowStep step(field.rule, field.width, field.edges);

    const std::uint64_t basins = field.Basins();
    picture.texts.push_back({Margin, Margin,
                             "rule " + std::to_string(field.rule) + ", " + std::to_string(field.width) + " cells, " +
                                 EdgesWord(field.edges) + ": " + std::to_string(basins) +
                                 (basins == 1 ? " basin" : " basins")});
    picture.texts.push_back({Margin, Margin + BasinLineHeight,
                             whole ? "black: attractors; blue: rows that drain into them, lighter the farther; "
                                     "orange: gardens of eden"
                                   : "black: attractors; the area of the disc: the rows in the basin"});
    // The legend, second of the texts pushed so far, sets the least width of the picture. A
    // heading added before it would shift this index.
    int right = Margin + BasinTextAdvance * static_cast<int>(picture.texts[1].text.size());

    const std::size_t drawn = std::min(field.kinds.size(), MaxBasinPanels);
    // The first kind is taken as the largest, so the scales below stay at or under 1 only if the
    // kinds come sorted by size, largest first.
    const double largest = field.kinds.empty() ? 1.0 : static_cast<double>(field.kinds.front().basin.size);
    // `shelf` is the height of the tallest panel, captions included, in the current row of panels.
    int x = Margin, y = Margin + 2 * BasinLineHeight + Gap, shelf = 0;
    for (std::size_t k = 0; k < drawn; ++k) {
        const BasinKind& kind = field.kinds[k];
        // A root, so that area and not width follows the size: a basin a quarter as large gets
        // half the side.
        const double scale = std::sqrt(static_cast<double>(kind.basin.size) / largest);
        // As large as the largest basin's allows, and no larger than its
        // own rows need: a field of small basins stays small.
        const double fits = std::min(MaxSide * scale, MinSide + 20 * std::sqrt(static_cast<double>(kind.basin.size)));
        // With a largest basin of 1024 rows, that one gets 420, and one of 16 rows gets 420 / 8 =
        // 52, raised to 140. Where 16 rows are the largest, the side is 140 + 20 * 4 = 220.
        const int side = std::clamp(static_cast<int>(fits), MinSide, MaxSide);
        // The first test lets a panel stand at the start of a row whatever its width, so no empty
        // row is made.
        if (x > Margin && x + side > MaxRowWidth) {
            x = Margin;
            y += shelf + Gap;
            shelf = 0;
        }
        // The 6 units held back take the dots on the outer edge, whose radius is at most 1.4 * 3.5
        // = 4.9.
        const PanelPlace place{static_cast<float>(x) + side / 2.0f, static_cast<float>(y) + side / 2.0f,
                               side / 2.0f - 6};
        // The disc is sized from the scale itself and not from the clamped side, so that disc
        // areas can be compared between panels.
        if (whole)
            drawing.Draw(kind.basin, place, picture);
        else
            DrawAttractor(kind.basin, step, place, static_cast<float>((MaxSide / 2.0 - 6) * scale), picture);
        picture.texts.push_back({static_cast<float>(x), static_cast<float>(y + side + 2), Caption(kind)});
        picture.texts.push_back(
            {static_cast<float>(x), static_cast<float>(y + side + 2 + BasinLineHeight), RowsCaption(kind.basin)});
        shelf = std::max(shelf, side + CaptionHeight);
        x += side + Gap;
        // x has already moved on by the gap, so x - Gap is the right edge of the panel just
        // placed.
        right = std::max(right, x - Gap);
    }
    y += shelf;
    if (drawn < field.kinds.size()) {
        // Counts basins, not kinds: a kind left out stands for `count` of them.
        std::uint64_t rest = 0;
        for (std::size_t k = drawn; k < field.kinds.size(); ++k) rest += field.kinds[k].count;
        picture.texts.push_back(
            {Margin, static_cast<float>(y + Gap),
             "and " + std::to_string(rest) + " more basins, " + std::to_string(field.kinds.size() - drawn) + " kinds"});
        y += Gap + BasinLineHeight;
    }
    picture.width = right + Margin;
    picture.height = y + Margin;
    return picture;
}

// The point is in picture units, so a position in a scaled raster must be divided by the scale
// first. Distances run from a dot's edge, negative inside it, and up to 3 units outside still
// counts. The result points into picture.dots and is valid while that list is unchanged; null
// means no dot is near.
const BasinDot* DotAt(const BasinPicture& picture, float x, float y) {
    const BasinDot* nearest = nullptr;
    float best = 0;
    for (const BasinDot& dot : picture.dots) {
        const float distance = std::hypot(dot.x - x, dot.y - y) - dot.radius;
        if (distance <= 3 && (nearest == nullptr || distance < best)) {
            nearest = &dot;
            best = distance;
        }
    }
    return nearest;
}

ColorValue BasinDotColor(const BasinDot& dot) {
    if (dot.garden) return GardenColor;
    if (dot.height == 0) return CycleColor;
    const float t =
        dot.basinHeight <= 1 ? 0.0f : static_cast<float>(dot.height - 1) / static_cast<float>(dot.basinHeight - 1);
    const auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    return MakeColor(mix(RedOf(NearColor), RedOf(FarColor)), mix(GreenOf(NearColor), GreenOf(FarColor)),
                     mix(BlueOf(NearColor), BlueOf(FarColor)));
}

namespace {

// 5 x 7 glyphs, a row a byte, the leftmost pixel in bit 4.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};

constexpr Glyph Glyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}}, {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}}, {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}}, {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'g', {0x00, 0x00, 0x0F, 0x11, 0x0F, 0x01, 0x0E}}, {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}}, {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}},
    {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}}, {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}}, {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}}, {'p', {0x00, 0x00, 0x1E, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0x00, 0x00, 0x0D, 0x13, 0x0F, 0x01, 0x01}}, {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E}}, {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}}, {'v', {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'w', {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A}}, {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E}}, {'z', {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {';', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
};

// Null for a character without a glyph, such as a space or a capital.
const Glyph* GlyphOf(char c) {
    for (const Glyph& glyph : Glyphs)
        if (glyph.c == c) return &glyph;
    return nullptr;
}

// Pixels held row by row, starting white. Coordinates are in pixels, with a pixel's centre half a
// pixel in from its corner; Text alone takes picture units and a scale. Shapes may reach past the
// borders, as each method clips or draws through Blend, which does.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), MakeColor(255, 255, 255)) {}

    // `cover` of the pixel takes the colour, in 256ths.
    void Blend(int x, int y, ColorValue color, float cover) {
        // Line and Text depend on this test, as they pass on pixels outside the canvas.
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || cover <= 0) return;
        ColorValue& at =
            pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
        const int share = static_cast<int>(cover * 256 + 0.5f);
        if (share >= 256) {
            at = color;
            return;
        }
        const auto mix = [share](std::uint8_t from, std::uint8_t to) {
            // The two weights add up to 256 and the 128 rounds to the nearest, so the result stays
            // within a byte: half of black over white is (255 * 128 + 128) >> 8 = 128.
            return static_cast<std::uint8_t>((from * (256 - share) + to * share + 128) >> 8);
        };
        at = MakeColor(mix(RedOf(at), RedOf(color)), mix(GreenOf(at), GreenOf(color)), mix(BlueOf(at), BlueOf(color)));
    }

    // A disc, its edge smoothed over a pixel: only the pixels near the edge
    // take a distance, those well inside are filled.
    void Disc(float cx, float cy, float radius, ColorValue color) {
        const int left = static_cast<int>(std::floor(cx - radius - 1)),
                  right = static_cast<int>(std::ceil(cx + radius + 1));
        const int top = static_cast<int>(std::floor(cy - radius - 1)),
                  bottom = static_cast<int>(std::ceil(cy + radius + 1));
        // Squared bounds spare most pixels the root. At radius 3 a pixel is filled up to 2.5 from
        // the centre and untouched from 3.5 on; at 3.25 its cover is 3 + 0.5 - 3.25 = 0.25.
        const float inside = radius > 0.5f ? (radius - 0.5f) * (radius - 0.5f) : 0;
        const float outside = (radius + 0.5f) * (radius + 0.5f);
        // The loops are cut to the canvas, which is what allows the direct write to pixels_ below.
        for (int y = std::max(top, 0); y <= std::min(bottom, height_ - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, width_ - 1); ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                const float squared = dx * dx + dy * dy;
                if (squared >= outside) continue;
                if (squared <= inside)
                    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)] = color;
                else
                    Blend(x, y, color, radius + 0.5f - std::sqrt(squared));
            }
    }

    // An arrow: its shaft as discs stamped along it, its head a triangle
    // whose point is (x2, y2).
    void Arrow(float x1, float y1, float x2, float y2, float width, ColorValue color) {
        const float dx = x2 - x1, dy = y2 - y1;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Also keeps the division by the length below away from zero.
        if (length < 1) return;
        const float ux = dx / length, uy = dy / length;
        // A width of 3 gives a head 14 long and 7 to each side; an arrow shorter than its head is
        // all head.
        const float head = std::min(length, 8 + 2 * width), half = 4 + width;
        const float shaft = length - head;
        // Stamps half a pixel apart overlap into an even shaft, which ends at the base of the head
        // so that it does not blunt the point.
        for (float t = 0; t <= shaft; t += 0.5f) Disc(x1 + ux * t, y1 + uy * t, width / 2, color);
        const float bx = x2 - ux * head, by = y2 - uy * head;
        // (-uy, ux) is the arrow's direction turned a quarter, which puts the two base corners on
        // either side of the shaft.
        const float ax[3] = {x2, bx - uy * half, bx + uy * half}, ay[3] = {y2, by + ux * half, by - ux * half};
        const int left = static_cast<int>(std::floor(std::min({ax[0], ax[1], ax[2]})));
        const int right = static_cast<int>(std::ceil(std::max({ax[0], ax[1], ax[2]})));
        const int top = static_cast<int>(std::floor(std::min({ay[0], ay[1], ay[2]})));
        const int bottom = static_cast<int>(std::ceil(std::max({ay[0], ay[1], ay[2]})));
        // The sign tells on which side of the edge from corner i to the next the point lies; zero
        // is on the edge.
        const auto side = [&](int i, float px, float py) {
            const int j = (i + 1) % 3;
            return (ax[j] - ax[i]) * (py - ay[i]) - (ay[j] - ay[i]) * (px - ax[i]);
        };
        for (int y = std::max(top, 0); y <= std::min(bottom, height_ - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, width_ - 1); ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                const float a = side(0, px, py), b = side(1, px, py), c = side(2, px, py);
                // Inside means the same side of all three edges; both signs are accepted, so the
                // order of the corners does not matter.
                if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) Blend(x, y, color, 1);
            }
    }

    // A line a pixel wide, smoothed (Xiaolin Wu's).
    void Line(float x1, float y1, float x2, float y2, ColorValue color) {
        // Stepping along the longer axis leaves no holes in the line. For a steep line x and y
        // trade places here and Plot trades them back.
        const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
        if (steep) {
            std::swap(x1, y1);
            std::swap(x2, y2);
        }
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const float dx = x2 - x1;
        // After the swaps dx is the longer extent, so a tiny one means that the line is hardly
        // more than a point.
        const float gradient = dx < 1e-6f ? 0 : (y2 - y1) / dx;
        const int first = static_cast<int>(std::lround(x1)), last = static_cast<int>(std::lround(x2));
        for (int x = first; x <= last; ++x) {
            // The half moves from pixel corners to centres. A level line at 10.25 gives 9.75, so
            // row 9 takes 0.25 of the colour and row 10 takes 0.75.
            const float y = y1 + gradient * (static_cast<float>(x) - x1) - 0.5f;
            const int below = static_cast<int>(std::floor(y));
            const float part = y - static_cast<float>(below);
            Plot(steep, x, below, color, 1 - part);
            Plot(steep, x, below + 1, color, part);
        }
    }

    // Each of a glyph's pixels a square of `scale` pixels.
    void Text(float left, float top, const std::string& text, ColorValue color, int scale) {
        // Rounded before scaling, so that glyph squares fall on whole picture units at any scale.
        int x = static_cast<int>(std::lround(left)) * scale;
        const int y = static_cast<int>(std::lround(top)) * scale;
        for (const char c : text) {
            if (const Glyph* glyph = GlyphOf(c))
                for (int row = 0; row < 7 * scale; ++row)
                    for (int column = 0; column < 5 * scale; ++column)
                        if ((glyph->rows[static_cast<std::size_t>(row / scale)] >> (4 - column / scale)) & 1)
                            Blend(x + column, y + row, color, 1);
            // Characters without a glyph advance too. The fixed step is what lets the layout take
            // a text's width as its length times BasinTextAdvance.
            x += BasinTextAdvance * scale;
        }
    }

    // Empties the canvas while its width and height stay, so nothing may be drawn after it.
    std::vector<ColorValue> Take() { return std::move(pixels_); }

private:
    void Plot(bool steep, int x, int y, ColorValue color, float cover) {
        if (steep)
            Blend(y, x, color, cover);
        else
            Blend(x, y, color, cover);
    }

    int width_, height_;
    std::vector<ColorValue> pixels_;
};

}  // namespace

// The result has width * scale times height * scale pixels, row by row from the top.
std::vector<ColorValue> RasteriseBasinPicture(const BasinPicture& picture, int scale) {
    const auto s = static_cast<float>(scale);
    Canvas canvas(picture.width * scale, picture.height * scale);
    for (const BasinDisc& disc : picture.discs) canvas.Disc(disc.x * s, disc.y * s, disc.radius * s, DiscColor);
    // Two passes over the same lines, so that a cycle is never crossed by a tree line drawn later.
    for (const BasinLine& line : picture.lines)
        if (!line.cycle) canvas.Line(line.x1 * s, line.y1 * s, line.x2 * s, line.y2 * s, TreeLineColor);
    for (const BasinLine& line : picture.lines)
        if (line.cycle) canvas.Line(line.x1 * s, line.y1 * s, line.x2 * s, line.y2 * s, CycleColor);
    for (const BasinArrow& arrow : picture.arrows)
        canvas.Arrow(arrow.x1 * s, arrow.y1 * s, arrow.x2 * s, arrow.y2 * s, arrow.width * s, ArrowColor);
    for (const BasinDot& dot : picture.dots) canvas.Disc(dot.x * s, dot.y * s, dot.radius * s, BasinDotColor(dot));
    for (const BasinText& text : picture.texts) canvas.Text(text.x, text.y, text.text, TextColor, scale);
    return canvas.Take();
}

namespace {

// Red in the high byte, then green, then blue: (217, 72, 15) becomes 0xD9480F.
SvgColor SvgOf(ColorValue color) {
    return (SvgColor{RedOf(color)} << 16) | (SvgColor{GreenOf(color)} << 8) | BlueOf(color);
}

// One decimal place, a tenth of a picture unit, keeps the file small: 12.34 is written as 12.3.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

// Goes through the input once, so the ampersands it puts in are not escaped again: "a<b" becomes
// "a&lt;b".
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gathers text and passes it to the file in large pieces. The first failure is kept and later text
// is dropped, so callers can write on and look at the result once. The file stays the caller's to
// close, and nothing is flushed on destruction.
class SvgText {
public:
    explicit SvgText(std::FILE* file) : file_(file) {}
    SvgText& operator<<(const std::string& text) {
        text_ += text;
        if (text_.size() >= SvgPathDataMost) Flush();
        return *this;
    }
    int Flush() {
        // A short write need not set errno, hence EIO as the stand-by. Success means that the
        // stream took the bytes, which may still be in its own buffer.
        if (failed_ == 0 && !text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size())
            failed_ = errno != 0 ? errno : EIO;
        text_.clear();
        return failed_;
    }

private:
    std::FILE* file_;
    std::string text_;
    int failed_ = 0;
};

// One <path> after another, each of at most SvgPathDataMost characters.
void WriteLines(SvgText& out, const BasinPicture& picture, bool cycle, ColorValue color, const char* width) {
    std::string data;
    const auto close = [&] {
        // Keeps the last call from writing an empty path when the lines ended exactly at a break,
        // or when there were none.
        if (data.empty()) return;
        out << "<path fill=\"none\" stroke=\"" + SvgColorText(SvgOf(color)) + "\" stroke-width=\"" + width + "\" d=\"" +
                   data + "\"/>\n";
        data.clear();
    };
    for (const BasinLine& line : picture.lines) {
        if (line.cycle != cycle) continue;
        data += "M" + Number(line.x1) + " " + Number(line.y1) + "L" + Number(line.x2) + " " + Number(line.y2);
        // Checked after each line, so the next one starts with at least 64 characters free: room
        // for its two letters, two spaces and four numbers of up to 15 characters.
        if (data.size() > SvgPathDataMost - 64) close();
    }
    close();
}

}  // namespace

// Returns 0, or the error number of the first write that failed. The shapes go out in the raster's
// painting order, since SVG too paints later elements over earlier ones.
int WriteBasinSvg(std::FILE* file, const BasinPicture& picture, const std::string& description) {
    SvgText out(file);
    const std::string w = std::to_string(picture.width), h = std::to_string(picture.height);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
           "width=\"" +
               w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    if (!description.empty()) out << "<desc>" + Escaped(description) + "</desc>\n";
    // SVG has no background of its own; this matches the white on which the raster starts.
    out << "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"#ffffff\"/>\n";
    for (const BasinDisc& disc : picture.discs)
        out << "<circle cx=\"" + Number(disc.x) + "\" cy=\"" + Number(disc.y) + "\" r=\"" + Number(disc.radius) +
                   "\" fill=\"" + SvgColorText(SvgOf(DiscColor)) + "\"/>\n";
    WriteLines(out, picture, false, TreeLineColor, "0.6");
    WriteLines(out, picture, true, CycleColor, "1");
    for (const BasinArrow& arrow : picture.arrows) {
        const float dx = arrow.x2 - arrow.x1, dy = arrow.y2 - arrow.y1;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length < 1) continue;
        const float ux = dx / length, uy = dy / length;
        // The same head as in Canvas::Arrow; a change to one needs the other changed too.
        const float head = std::min(length, 8 + 2 * arrow.width), half = 4 + arrow.width;
        const float bx = arrow.x2 - ux * head, by = arrow.y2 - uy * head;
        const std::string color = SvgColorText(SvgOf(ArrowColor));
        // The line stops at the base of the head, so its square end does not show past the point.
        out << "<line x1=\"" + Number(arrow.x1) + "\" y1=\"" + Number(arrow.y1) + "\" x2=\"" + Number(bx) + "\" y2=\"" +
                   Number(by) + "\" stroke=\"" + color + "\" stroke-width=\"" + Number(arrow.width) + "\"/>\n";
        out << "<polygon points=\"" + Number(arrow.x2) + "," + Number(arrow.y2) + " " + Number(bx - uy * half) + "," +
                   Number(by + ux * half) + " " + Number(bx + uy * half) + "," + Number(by - ux * half) + "\" fill=\"" +
                   color + "\"/>\n";
    }
    for (const BasinDot& dot : picture.dots)
        out << "<circle cx=\"" + Number(dot.x) + "\" cy=\"" + Number(dot.y) + "\" r=\"" + Number(dot.radius) +
                   "\" fill=\"" + SvgColorText(SvgOf(BasinDotColor(dot))) + "\"/>\n";
    out << "<g font-family=\"monospace\" font-size=\"9\" fill=\"" + SvgColorText(SvgOf(TextColor)) + "\">\n";
    // A text's y is its top, while SVG places the baseline; the 7 is the height of a glyph.
    for (const BasinText& text : picture.texts)
        out << "<text x=\"" + Number(text.x) + "\" y=\"" + Number(text.y + 7) + "\">" + Escaped(text.text) +
                   "</text>\n";
    out << "</g>\n</svg>\n";
    // Writes what is still held back; without it the end of the document would be lost.
    return out.Flush();
}

// The kinds stand on a circle, clockwise from the top, with arrows between them. shares[a][b] is
// the part of a's one-cell flips that leads to b; rows or entries absent from the table draw no
// arrow.
BasinPicture DrawJumpGraph(const BasinField& field, const std::vector<std::vector<double>>& shares) {
    constexpr float Side = 640, Around = 230, Largest = 44, Apart = 5;
    BasinPicture picture;
    picture.width = static_cast<int>(Side);
    picture.height = static_cast<int>(Side) + 40;
    picture.cells = field.width;
    const std::size_t kinds = std::min(field.kinds.size(), MaxBasinPanels);
    picture.texts.push_back({Margin, Margin,
                             "rule " + std::to_string(field.rule) + ", " + std::to_string(field.width) + " cells, " +
                                 std::string(EdgesName(field.edges)) + ": where the attractors go"});
    picture.texts.push_back({Margin, Margin + BasinLineHeight,
                             "an arrow from a to b as wide as the share of the one-cell flips of a that drain into b"});
    const float cx = Side / 2, cy = Side / 2 + 40;
    std::vector<float> x(kinds), y(kinds), r(kinds);
    for (std::size_t k = 0; k < kinds; ++k) {
        const double angle =
            2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(kinds) - std::numbers::pi / 2;
        x[k] = kinds == 1 ? cx : cx + Around * static_cast<float>(std::cos(angle));
        y[k] = kinds == 1 ? cy : cy + Around * static_cast<float>(std::sin(angle));
        const BasinKind& kind = field.kinds[k];
        // The part of all 2^width rows that falls to this kind. With 10 cells, 4 basins of 64 rows
        // hold 256 / 1024 = 0.25, and the root makes the radius 44 * 0.5 = 22.
        const double share = std::ldexp(static_cast<double>(kind.basin.size * kind.count), -field.width);
        r[k] = std::max(3.0f, Largest * static_cast<float>(std::sqrt(share)));
    }
    for (std::size_t a = 0; a < kinds && a < shares.size(); ++a)
        for (std::size_t b = 0; b < kinds && b < shares[a].size(); ++b) {
            // The share that stays in the same kind is given in the caption instead of as an
            // arrow.
            if (a == b || shares[a][b] <= 0) continue;
            const float dx = x[b] - x[a], dy = y[b] - y[a];
            const float length = std::sqrt(dx * dx + dy * dy);
            // Nodes this close leave no more than 2 units for an arrow; the test also rules out
            // dividing by a zero length.
            if (length <= r[a] + r[b] + 4) continue;
            // The sideways shift turns with the direction, so a to b and b to a run 10 units apart
            // instead of on top of each other.
            const float ux = dx / length, uy = dy / length;
            // Each way of a pair on its own side.
            const float sx = -uy * Apart, sy = ux * Apart;
            // Starts at the edge of a and stops 2 units short of b, so the later painted dots do
            // not cover the point. The width runs from 1 towards 9: a share of 0.5 gives 5.
            picture.arrows.push_back({x[a] + ux * r[a] + sx, y[a] + uy * r[a] + sy, x[b] - ux * (r[b] + 2) + sx,
                                      y[b] - uy * (r[b] + 2) + sy, 1 + 8 * static_cast<float>(shares[a][b])});
        }
    for (std::size_t k = 0; k < kinds; ++k) {
        // Place and radius are set here; the remaining members keep the defaults of BasinDot.
        BasinDot node;
        node.x = x[k];
        node.y = y[k];
        node.radius = r[k];
        picture.dots.push_back(node);
        const BasinKind& kind = field.kinds[k];
        std::string caption = "period " + std::to_string(kind.basin.period);
        if (kind.count > 1) caption += " x" + std::to_string(kind.count);
        char stays[40];
        std::snprintf(stays, sizeof stays, "stays %.2f",
                      k < shares.size() && k < shares[k].size() ? shares[k][k] : 0.0);
        // Centres a text under its node, which works because all characters are equally wide.
        const auto left = [](float centre, const std::string& text) {
            return centre - static_cast<float>(text.size() * BasinTextAdvance) / 2;
        };
        picture.texts.push_back({left(x[k], caption), y[k] + r[k] + 3, caption});
        picture.texts.push_back({left(x[k], stays), y[k] + r[k] + 3 + BasinLineHeight, stays});
    }
    return picture;
}

// Plain text, as WriteBasinSvg does the escaping of its description itself.
std::string BasinPictureDescription(const BasinField& field) {
    return "Basins of rule " + std::to_string(field.rule) + ", " + std::to_string(field.width) + " cells, edges " +
           std::string(EdgesName(field.edges));
}

}  // namespace brindle
