// The SVG writer: the document it writes for rows of coloured cells, and
// what a real SVG renderer draws from it.
#include "export/svg_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/bit_picture.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

using Rows = std::vector<std::vector<SvgColor>>;

// Writes the rows with layout (its width and rows from them) into file;
// the writer's first failure, or 0.
int WriteSvg(const std::string& file, SvgPictureLayout layout, const Rows& rows) {
    // There must be at least one row, and the others must be as long as the first: WriteRow gets
    // only a pointer and relies on this width. The layout is a copy, so the caller's own is
    // unchanged.
    layout.width = static_cast<int>(rows.front().size());
    layout.rows = static_cast<std::int64_t>(rows.size());
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) return errno;
    SvgPictureWriter writer(out, layout);
    // The order is Start, one WriteRow per row from the top, then Finish. The first non-zero cause
    // ends the loop and skips the remaining steps.
    int cause = writer.Start();
    for (std::size_t y = 0; cause == 0 && y < rows.size(); ++y) cause = writer.WriteRow(rows[y].data());
    if (cause == 0) cause = writer.Finish();
    // The stream is closed here on failure too, and its buffered text reaches the file before a
    // test reads it.
    std::fclose(out);
    return cause;
}

constexpr SvgColor Red = 0xFF0000, Teal = 0x008080, Grey = 0x202020, Orange = 0xFF8800;

// Runs of one colour are one square each, the background's none; cells of
// the foreground colour need no fill of their own.
TEST(SvgPictureTest, ARowsRunsOfOneColourAreOneRectangle) {
    test::TempFolder folder;
    const std::string file = folder.File("cells.svg");
    SvgPictureLayout layout;
    layout.cellSize = 5;
    // Sizes in the expected text: 5 x 3 cells of 5 give width 25 and height 15, while the viewBox
    // and the rectangles count in cells. Row 0 starts with two black cells, giving one rectangle
    // of width 2 without a fill; its white cell leaves a gap at x=3, and the all-white row 1
    // writes nothing.
    ASSERT_EQ(WriteSvg(file, layout,
                       {{SvgBlack, SvgBlack, Red, SvgWhite, SvgBlack},
                        {SvgWhite, SvgWhite, SvgWhite, SvgWhite, SvgWhite},
                        {Red, Red, Red, Teal, Teal}}),
              0);
    EXPECT_EQ(test::ReadBytes(file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"25\" height=\"15\" "
              "viewBox=\"0 0 5 3\">\n"
              "<rect width=\"5\" height=\"3\" fill=\"#ffffff\"/>\n"
              "<g fill=\"#000000\" shape-rendering=\"crispEdges\">\n"
              "<rect x=\"0\" y=\"0\" width=\"2\" height=\"1\"/>\n"
              "<rect x=\"2\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>\n"
              "<rect x=\"4\" y=\"0\" width=\"1\" height=\"1\"/>\n"
              "<rect x=\"0\" y=\"2\" width=\"3\" height=\"1\" fill=\"#ff0000\"/>\n"
              "<rect x=\"3\" y=\"2\" width=\"2\" height=\"1\" fill=\"#008080\"/>\n"
              "</g>\n"
              "</svg>\n");
}

bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null").c_str()) == 0; }

// The PNG rsvg-convert draws from svg, as 0xRRGGBB pixels row after row.
std::vector<SvgColor> Drawn(const std::string& svg, const std::string& png, int& width, int& height) {
    EXPECT_EQ(std::system(("rsvg-convert '" + svg + "' -o '" + png + "'").c_str()), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A failed read returns no pixels and leaves width and height as they were, so the caller's
    // zeros then fail its size checks.
    if (png_image_begin_read_from_file(&image, png.c_str()) == 0) return {};
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it: three bytes
    // per pixel here, whatever the file itself holds.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<SvgColor> pixels;
    // Bytes FF 88 00 become 0xFF8800, comparable directly with the cell colours.
    for (std::size_t k = 0; k + 2 < bytes.size(); k += 3)
        pixels.push_back((SvgColor{bytes[k]} << 16) | (SvgColor{bytes[k + 1]} << 8) | bytes[k + 2]);
    return pixels;
}

// Any colours on any background, drawn by a real renderer: every pixel is
// its cell's colour, and the description, however hostile, leaves the
// document well-formed.
TEST(SvgPictureTest, ARendererDrawsEveryCellInItsColourAndPlace) {
    if (!Installed("rsvg-convert") || !Installed("xmllint"))
        GTEST_SKIP() << "rsvg-convert and xmllint are not installed (Debian librsvg2-bin and libxml2-utils; "
                        "bash scripts/setup test installs them)";
    const SvgColor palette[] = {Grey, Orange, Red, Teal, SvgBlack, SvgWhite};
    Rows rows(23, std::vector<SvgColor>(37));
    // A fixed start makes the cells repeat from run to run. The unsigned arithmetic wraps at 32
    // bits, and the colour is picked from the upper half because the low bits of such a generator
    // repeat after short cycles.
    std::uint32_t state = 12345;
    for (auto& row : rows) {
        for (SvgColor& cell : row) {
            state = state * 1103515245 + 12345;
            cell = palette[(state >> 16) % 6];
        }
    }
    test::TempFolder folder;
    const std::string svg = folder.File("colours.svg");
    SvgPictureLayout layout;
    layout.cellSize = 3;
    layout.background = Grey;
    layout.foreground = Orange;
    // Markup characters, quotes, a CDATA end and a control character that XML 1.0 does not allow
    // all go in, so copying the text unescaped would make xmllint fail.
    layout.description = "rule=30 & <more> \"quoted\" \x01 ]]>";
    ASSERT_EQ(WriteSvg(svg, layout, rows), 0);
    EXPECT_EQ(std::system(("xmllint --noout '" + svg + "'").c_str()), 0);
    int width = 0, height = 0;
    const std::vector<SvgColor> pixels = Drawn(svg, folder.File("drawn.png"), width, height);
    ASSERT_EQ(width, 37 * 3);
    ASSERT_EQ(height, 23 * 3);
    // Integer division by the cell size finds the cell: pixel 4,2 belongs to column 1 of row 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * width + x)], rows[y / 3][x / 3]) << x << ", " << y;
}

TEST(SvgPictureTest, APictureTooLargeOrEmptyIsNotStarted) {
    test::TempFolder folder;
    const struct {
        int width, cellSize;
        std::int64_t rows;
        int cause;
    } cases[] = {
        {0, 1, 1, EINVAL},
        {1, 1, 0, EINVAL},
        {1, 0, 1, EINVAL},
        {1 << 21, 1024, 1, EFBIG},
        {1, 1024, std::int64_t{1} << 21, EFBIG},
    };
    for (const auto& c : cases) {
        std::FILE* out = std::fopen(folder.File("x.svg").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        SvgPictureLayout layout;
        layout.width = c.width;
        layout.rows = c.rows;
        layout.cellSize = c.cellSize;
        SvgPictureWriter writer(out, layout);
        EXPECT_EQ(writer.Start(), c.cause) << c.width << " x " << c.rows << " at " << c.cellSize;
        // Closing first flushes the stream, so anything Start had written before refusing would
        // show up in the file.
        std::fclose(out);
        EXPECT_EQ(test::ReadBytes(folder.File("x.svg")), "");
    }
}

}  // namespace
}  // namespace brindle
