#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/basin_field.h"
#include "core/color.h"

namespace brindle {

// Up to this width every row of a basin is drawn; wider fields draw each
// attractor with its basin's size only.
inline constexpr int MaxWholeBasinWidth = 16;
// The kinds of basin drawn, largest first; the rest are counted below them.
inline constexpr std::size_t MaxBasinPanels = 240;
// Attractors longer than this are drawn, where their trees are not, as a
// plain ring without a dot a row.
inline constexpr std::uint64_t MostCycleDots = 360;

// A row drawn as a dot: on the attractor (height 0) or in a tree that
// drains into it.
struct BasinDot {
    float x = 0, y = 0, radius = 0;
    std::uint64_t row = 0;  // cell x in bit x
    std::uint32_t height = 0;
    bool garden = false;
    // The height that shades the dot lightest: its basin's largest.
    std::uint32_t basinHeight = 0;
};

// A row's step to the next: along the attractor's cycle or down a tree.
struct BasinLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool cycle = false;
};

// A pale disc whose area stands for a basin's size, drawn behind an
// attractor whose trees are not drawn.
struct BasinDisc {
    float x = 0, y = 0, radius = 0;
};

// An arrow `width` pixels wide from (x1, y1) to its head's point at
// (x2, y2): a jump between kinds of basin.
struct BasinArrow {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float width = 1;
};

// A line of text; (x, y) is the top-left of its first character.
struct BasinText {
    float x = 0, y = 0;
    std::string text;
};

// The basin field drawn as the literature draws it: each kind of basin as
// its attractor's cycle on a ring with the trees of rows that drain into
// it hanging outward (dots shaded by height, Gardens of Eden marked), in
// panels of a size that grows with the basin's, largest first, each with
// its caption. Coordinates in pixels, the origin at the top-left.
struct BasinPicture {
    int width = 1, height = 1;
    int cells = 0;  // the rows' width
    std::vector<BasinDisc> discs;
    std::vector<BasinLine> lines;
    std::vector<BasinDot> dots;
    std::vector<BasinText> texts;
    std::vector<BasinArrow> arrows;
};

// The picture of a field, its rows stepped again to draw the trees; throws
// std::bad_alloc as the allocations do.
BasinPicture DrawBasinField(const BasinField& field);

// The attractor jump graph of a field: a node for each kind of basin (as
// many as MaxBasinPanels) on a circle, its area its share of the rows,
// captioned with its attractor's period, its basins and the share of its
// flips that stay in its kind; an arrow from kind a to kind b as wide as
// the share of a's one-cell flips that drain into b. `shares[a][b]` in the
// field's order of kinds.
BasinPicture DrawJumpGraph(const BasinField& field, const std::vector<std::vector<double>>& shares);

// The dot nearest (x, y) within a few pixels of its edge, or null.
const BasinDot* DotAt(const BasinPicture& picture, float x, float y);

// Text characters are 5 x 7 pixels, one apart, lines 11 pixels apart.
inline constexpr int BasinTextAdvance = 6;
inline constexpr int BasinLineHeight = 11;

// The picture's pixels, row after row, on white, `scale` (1 or more)
// pixels to each of the picture's: width * scale by height * scale.
std::vector<ColorValue> RasteriseBasinPicture(const BasinPicture& picture, int scale = 1);

// Writes the picture as a standalone SVG document; 0 or the errno-style
// cause of a failure.
int WriteBasinSvg(std::FILE* file, const BasinPicture& picture, const std::string& description);
// The description a picture of `field` carries: "Basins of rule 110, 12
// cells, edges ring".
std::string BasinPictureDescription(const BasinField& field);

// The colour of a dot as both pictures draw it.
ColorValue BasinDotColor(const BasinDot& dot);

}  // namespace brindle
