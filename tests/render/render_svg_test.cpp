// brindle-render's SVG pictures, drawn by a real SVG renderer and compared
// with the PNG of the same run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/render/run_render.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

using test::Outcome;
using test::Quoted;
using test::Render;

bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

bool SvgToolsInstalled() { return Installed("rsvg-convert") && Installed("xmllint"); }
constexpr const char* SvgToolsMissing =
    "rsvg-convert and xmllint are not installed (Debian librsvg2-bin and libxml2-utils; "
    "bash scripts/setup test installs them)";

bool WellFormed(const std::string& file) { return std::system(("xmllint --noout " + Quoted(file)).c_str()) == 0; }

// The SVG drawn into a PNG on white, as grey pixels.
test::GrayPicture Drawn(const std::string& svg, const test::TempFolder& folder) {
    const std::string png = folder.File("drawn.png");
    EXPECT_EQ(std::system(("rsvg-convert -b white " + Quoted(svg) + " -o " + Quoted(png)).c_str()), 0);
    const auto picture = test::ReadGrayPng(png);
    EXPECT_TRUE(picture);
    return picture.value_or(test::GrayPicture{});
}

// Renders the run to OUTPUT.svg and OUTPUT.png.
void RenderBoth(const std::string& run, const std::string& stem, const test::TempFolder& folder) {
    for (const char* extension : {".svg", ".png"}) {
        const Outcome outcome = Render(run + " " + Quoted(stem + extension), folder);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    }
}

TEST(RenderSvgTest, AnSvgShowsWhatThePngShowsPixelForPixel) {
    if (!SvgToolsInstalled()) GTEST_SKIP() << SvgToolsMissing;
    const char* runs[] = {
        "90 --width 61 --generations 30 --zoom 3",
        "110 --start random --seed 3 --width 150 --generations 80",
        "30 --width 20 --generations 12 --zoom 7 --edges open",
        "0 --width 5 --generations 4 --zoom 2",
        "255 --width 5 --generations 4 --zoom 2 --generation 1",
        "30 --width 20 --zoom 2 --recipe 'wrap=10 generation=8 generations=5'",
    };
    test::TempFolder folder;
    const std::string stem = folder.File("run");
    for (const char* run : runs) {
        SCOPED_TRACE(run);
        RenderBoth(run, stem, folder);
        EXPECT_TRUE(WellFormed(stem + ".svg"));
        const test::GrayPicture drawn = Drawn(stem + ".svg", folder);
        const auto expected = test::ReadGrayPng(stem + ".png");
        ASSERT_TRUE(expected);
        EXPECT_EQ(drawn.width, expected->width);
        EXPECT_EQ(drawn.height, expected->height);
        EXPECT_TRUE(drawn.pixels == expected->pixels);
    }
}

// Grid lines lie along the cells' borders, between the border pixels of
// neighbouring cells: there a pixel is the cell's own colour blended toward
// the grid's light grey; everywhere else it is exactly the PNG's.
TEST(RenderSvgTest, AGridRunsBetweenTheCellsAndLeavesThemInTheirPlaces) {
    if (!SvgToolsInstalled()) GTEST_SKIP() << SvgToolsMissing;
    constexpr int Zoom = 8, Width = 31, Generations = 16;
    constexpr int GridGrey = 0xC0;
    test::TempFolder folder;
    const std::string stem = folder.File("grid");
    RenderBoth("90 --width 31 --generations 16 --zoom 8", stem, folder);
    ASSERT_EQ(Render("90 --width 31 --generations 16 --zoom 8 --grid " + Quoted(stem + ".svg"), folder).exitCode, 0);
    EXPECT_TRUE(WellFormed(stem + ".svg"));
    const test::GrayPicture drawn = Drawn(stem + ".svg", folder);
    const auto expected = test::ReadGrayPng(stem + ".png");
    ASSERT_TRUE(expected);
    ASSERT_EQ(drawn.width, expected->width);
    ASSERT_EQ(drawn.height, expected->height);
    // Whether pixel p (along a side of cells) touches a border between two cells.
    const auto onBorder = [](int p, int cells) {
        return (p % Zoom == 0 && p > 0) || (p % Zoom == Zoom - 1 && p < cells * Zoom - 1);
    };
    int greyed = 0;
    for (int y = 0; y < Generations * Zoom; ++y) {
        for (int x = 0; x < Width * Zoom; ++x) {
            const int at = y * Width * Zoom + x;
            const int shown = drawn.pixels[at], cell = expected->pixels[at];
            if (onBorder(x, Width) || onBorder(y, Generations)) {
                EXPECT_GE(shown, std::min(cell, GridGrey)) << x << ", " << y;
                EXPECT_LE(shown, std::max(cell, GridGrey)) << x << ", " << y;
                greyed += shown != cell;
            } else {
                ASSERT_EQ(shown, cell) << x << ", " << y;
            }
        }
    }
    // Every border between two dead cells shows: pixels on both sides of
    // the line at x = Zoom in the first row, where columns 0 and 1 are dead.
    EXPECT_LT(drawn.pixels[Zoom / 2 * Width * Zoom + Zoom - 1], 255);
    EXPECT_LT(drawn.pixels[Zoom / 2 * Width * Zoom + Zoom], 255);
    EXPECT_GT(greyed, (Width + Generations) * Zoom);
}

// An SVG's description is its recipe, which draws it again byte for byte.
TEST(RenderSvgTest, AnSvgDescribesItsRecipe) {
    test::TempFolder folder;
    const std::string first = folder.File("first.svg"), again = folder.File("again.svg");
    const Outcome drawn =
        Render("54 --width 40 --generations 9 --zoom 4 --start random --seed 11 " + Quoted(first), folder);
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    const std::string svg = test::ReadBytes(first);
    const std::size_t start = svg.find("<desc>") + 6;
    const std::string recipe = svg.substr(start, svg.find("</desc>") - start);
    EXPECT_EQ(recipe, "rule=54 width=40 edges=ring start=random density=50 seed=11 generation=0 generations=9 zoom=4");
    ASSERT_EQ(Render("--recipe " + Quoted(recipe) + " " + Quoted(again), folder).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(again), svg);
}

// What an SVG holds, read from its text: its elements, its longest
// attribute value, and the lines its grid's paths draw.
struct SvgShape {
    std::size_t elements = 0;
    std::size_t longestAttribute = 0;
    std::size_t gridLines = 0;
};

SvgShape ShapeOf(const std::string& svg) {
    SvgShape shape;
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        if (svg[at + 1] == '/' || svg[at + 1] == '?') continue;
        ++shape.elements;
        const std::size_t end = svg.find('>', at);
        const bool path = svg.compare(at, 6, "<path ") == 0;
        for (std::size_t quote = svg.find("=\"", at); quote < end; quote = svg.find("=\"", quote + 1)) {
            const std::size_t close = svg.find('"', quote + 2);
            shape.longestAttribute = std::max(shape.longestAttribute, close - quote - 2);
            if (path && svg.compare(quote - 2, 4, " d=\"") == 0)
                shape.gridLines += std::count(svg.begin() + quote + 2, svg.begin() + close, 'M');
            quote = close;
        }
    }
    return shape;
}

// The largest pictures an SVG may hold, with their grids, load in librsvg,
// which refuses an attribute of more than 10,000,000 bytes and a document
// of more than a million elements: a million cells in one row, and the
// most generations of one cell, each a rectangle.
TEST(RenderSvgTest, TheLargestPicturesLoadWithTheirGrids) {
    const struct {
        const char* arguments;
        std::size_t width, rows;
    } cases[] = {
        {"30 --width 1048576 --generations 1 --start random --seed 1", 1048576, 1},
        {"255 --width 1 --generations 999000", 1, 999000},
    };
    test::TempFolder folder;
    const std::string svg = folder.File("large.svg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome drawn = Render(std::string(c.arguments) + " --grid " + Quoted(svg), folder);
        ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
        const SvgShape shape = ShapeOf(test::ReadBytes(svg));
        EXPECT_LT(shape.longestAttribute, 10000000u);
        EXPECT_LE(shape.elements, 1000000u);
        EXPECT_EQ(shape.gridLines, c.width - 1 + c.rows - 1);
        if (!SvgToolsInstalled()) continue;
        const std::string size = " -w " + std::to_string(std::min<std::size_t>(c.width, 64)) + " -h " +
                                 std::to_string(std::min<std::size_t>(c.rows, 64));
        EXPECT_EQ(std::system(
                      ("rsvg-convert" + size + " " + Quoted(svg) + " -o " + Quoted(folder.File("large.png"))).c_str()),
                  0);
    }
}

// Too many cells for an SVG, and a grid for any other format, are refused
// before anything is written.
TEST(RenderSvgTest, WhatAnSvgCannotHoldIsRefused) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"30 x.svg --width 1025 --generations 1024",
         "an SVG picture has at most 1048576 cells, and 1025 x 1024 is 1049600: write a .png or a .pbm instead"},
        {"30 x.svg --width 1048576 --generations 2",
         "an SVG picture has at most 1048576 cells, and 1048576 x 2 is 2097152: write a .png or a .pbm instead"},
        {"255 x.svg --width 1 --generations 999001",
         "an SVG picture of 1 x 999001 cells may need 999001 rectangles, and SVG viewers load at most 999000: write "
         "a .png or a .pbm instead"},
        {"30 x.png --grid", "--grid needs an .svg OUTPUT"},
        {"30 - --grid", "--grid needs an .svg OUTPUT"},
        {"30 x.svg --grid=1", "--grid takes no value"},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        const Outcome run =
            Render("--width 5 " + std::string(c.arguments), folder, "cd " + Quoted(folder.Path()) + " && ");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "brindle-render: " + std::string(c.message) + "\nTry 'brindle-render --help'.\n");
    }
    EXPECT_TRUE(folder.Names().empty());
    for (const char* largest : {"0 x.svg --width 1024 --generations 1024", "0 x.svg --width 1 --generations 999000"})
        ASSERT_EQ(Render(largest, folder, "cd " + Quoted(folder.Path()) + " && ").exitCode, 0) << largest;
}

}  // namespace
}  // namespace brindle
