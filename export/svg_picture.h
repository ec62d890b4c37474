#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brindle {

// The most characters of path data one <path> element holds: a grid is
// drawn in as many paths as its lines need (a few hundred for a million
// cells). librsvg's XML parser refuses an attribute of more than 10,000,000
// bytes, and a document in which it has read 10,000,000 bytes without
// discarding any, which it does only between elements and not after every
// one: elements of up to 64 KiB let it discard as it goes.
inline constexpr std::size_t SvgPathDataMost = 1 << 16;

// A colour as SVG writes it: 0xRRGGBB.
using SvgColor = std::uint32_t;

inline constexpr SvgColor SvgWhite = 0xFFFFFF;
inline constexpr SvgColor SvgBlack = 0x000000;

// What an SVG picture of cells looks like, fixed before its first row.
struct SvgPictureLayout {
    int width = 1;          // cells a row
    std::int64_t rows = 1;  // rows of cells
    int cellSize = 1;       // pixels a cell's side
    bool grid = false;      // thin light lines between the cells, above them
    SvgColor background = SvgWhite;
    // The colour most cells have: their group's fill, so that their squares
    // need no fill of their own. Cells of any other colour carry theirs.
    SvgColor foreground = SvgBlack;
    std::string description;  // written as the picture's <desc> unless empty
};

// Writes a standalone SVG 1.1 document of cells into an open file a row at
// a time, so that memory stays proportional to the width. The picture is
// width x cellSize by rows x cellSize pixels; its user units are cells, so
// every cell is the unit square at its column and row. One rectangle paints
// the background; each row's runs of equal colour other than the background
// are one rectangle each. Every call returns 0 or the errno-style cause of
// a failure, after which the writer must not be used again. The grid's
// lines are paths of at most SvgPathDataMost characters of data each.
//
// Used by brindle-render for its black-and-white generations, and meant for
// any picture of coloured cells.
class SvgPictureWriter {
public:
    SvgPictureWriter(std::FILE* file, SvgPictureLayout layout);

    // The document's start: the header, the background. EFBIG when the
    // picture is larger than MaxPictureSide pixels on a side, EINVAL for an
    // empty one.
    int Start();
    // The next row's layout.width colours, the first cell first.
    int WriteRow(const SvgColor* colors);
    // After the last row: the grid, if any, and the document's end.
    int Finish();

private:
    int Put(const std::string& text);
    int WriteGrid();

    std::FILE* file_;
    SvgPictureLayout layout_;
    std::int64_t row_ = 0;
    std::string text_;
};

// "#rrggbb".
std::string SvgColorText(SvgColor color);

}  // namespace brindle
