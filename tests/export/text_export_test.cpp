/*
 * Checks the text form of a rectangle of automaton cells: a line for each row, '0' or '1' for each
 * cell, CRLF after each line. The fixture paints a known grid; its Export writes a region into a
 * temporary folder and reads the bytes back, and Lines splits them so that rows, lengths and live
 * cells can be compared. The failure tests call ExportRegionText themselves, with a path or a size
 * limit it cannot satisfy, and check the FileError and what is left behind.
 */
#include "export/text_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>

#include "export/file_error.h"
#include "tests/support/colors.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

using test::Red;

// Splits at CRLF and keeps empty lines, so a row of no columns still counts. Text after the last
// CRLF is reported as a failure and dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "unterminated line at " << at;
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The count includes the descriptor the iterator opens on the folder itself. Both calls include
// it, so it cancels when they are compared.
int OpenDescriptors() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// The seeded grid with a few cells set on the grid's and the catalogue
// region's edges.
class TextExportTest : public ::testing::Test {
protected:
    // (127, 64) and (254, 0) are inside corners of the region 127..254 by 0..64; (126, 0), (255,
    // 5) and (200, 65) lie one cell outside it, and (379, 309) is the grid's last cell. The
    // expectations also count on a seeded live cell at (190, 0), which makes seven.
    TextExportTest() {
        automaton.SeedGrid();
        automaton.SetCell(127, 64, Red);
        automaton.SetCell(254, 0, LiveColor);
        automaton.SetCell(126, 0, LiveColor);
        automaton.SetCell(255, 5, LiveColor);
        automaton.SetCell(200, 65, LiveColor);
        automaton.SetCell(379, 309, LiveColor);
    }

    std::string Export(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        const std::string file = folder.File("cells.txt");
        ExportRegionText(automaton, {x, y, width, height, file});
        return test::ReadBytes(file);
    }

    Automaton automaton;
    test::TempFolder folder;
};

TEST_F(TextExportTest, CatalogueRegionIs65LinesOf128Cells) {
    const std::string text = Export(127, 0, 127, 64);
    // 65 rows of 128 cells and two line-end bytes: 65 * 130 = 8450.
    EXPECT_EQ(text.size(), 8450u);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 65u);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        std::string expected(128, '0');
        if (r == 0) expected[190 - 127] = expected[254 - 127] = '1';
        if (r == 64) expected[0] = '1';
        EXPECT_EQ(lines[r], expected) << "row " << r;
    }
}

// Rows y..height and columns x..x+width, inclusive and unsigned, clipped to
// the grid. The grid's live cells are the fixture's seven.
TEST_F(TextExportTest, RangesAreInclusiveUnsignedAndClippedToTheGrid) {
    const struct {
        const char* name;
        std::int32_t x, y, width, height;
        std::size_t lines, lineLength, ones;
    } cases[] = {
        {"one cell", 190, 0, 0, 0, 1, 1, 1},
        {"zero width", 7, 3, 0, 3, 1, 1, 0},
        {"y above height", 0, 5, 10, 4, 0, 0, 0},
        {"height -1 reaches the last row", 370, 300, 20, -1, 10, 10, 1},
        {"whole grid", 0, 0, -1, -1, 310, 380, 7},
        {"columns past the grid", 370, 309, 100, 309, 1, 10, 1},
        {"rows past the grid", 0, 320, 0, 330, 0, 0, 0},
        {"columns start past the grid", 400, 0, 5, 2, 3, 0, 0},
        {"negative x is a huge column", -1, 0, 2, 1, 2, 0, 0},
        {"negative y is a huge row", 0, -1, 10, 20, 0, 0, 0},
        {"x + width beyond int32", 100, 0, INT32_MAX, 0, 1, 280, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Export(c.x, c.y, c.width, c.height);
        // Rows without columns still cost their CRLF: three rows starting at column 400 make 3 * 2
        // = 6 bytes.
        EXPECT_EQ(text.size(), c.lines * (c.lineLength + 2));
        const std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), c.lines);
        for (const std::string& line : lines) EXPECT_EQ(line.size(), c.lineLength);
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '1')), c.ones);
    }
}

TEST_F(TextExportTest, EveryColourButDeadIsOne) {
    const ColorValue colours[] = {DeadColor, LiveColor, Red, MakeColor(255, 255, 0xC0), MakeColor(255, 255, 254)};
    // Columns 10 to 14 of row 1; the export's width of 4 is inclusive and so covers all five.
    for (int k = 0; k < 5; ++k) automaton.SetCell(10 + k, 1, colours[k]);
    EXPECT_EQ(Export(10, 1, 4, 1), "01111\r\n");
}

TEST_F(TextExportTest, MissingFolderThrowsInvalidPathAndCreatesNothing) {
    const std::string file = folder.File("missing/000.txt");
    try {
        ExportRegionText(automaton, {127, 0, 127, 64, file});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), ENOENT);
        EXPECT_EQ(error.Message(), file + " contains an invalid path.");
    }
    EXPECT_TRUE(folder.Names().empty());
}

// A short text fails when the file is closed, a long one while lines are
// written; either way no file is left and no descriptor stays open.
TEST_F(TextExportTest, FailedWriteLeavesNoFileAndNoDescriptor) {
    // Taken before the first failure, so a descriptor leaked by either height shows in the last
    // comparison.
    const int descriptors = OpenDescriptors();
    for (const std::int32_t height : {0, 309}) {
        const std::string file = folder.File("partial.txt");
        try {
            // One row is 380 cells and CRLF, 382 bytes, refused by a limit of 0; 310 rows are
            // 118420 bytes and pass 1000 partway. The limit lives no longer than the try block, so
            // the checks below run without it.
            const test::FileSizeLimit limit(height == 0 ? 0 : 1000);
            ExportRegionText(automaton, {0, 0, 379, height, file});
            ADD_FAILURE() << "no error for height " << height;
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), EFBIG);
            EXPECT_EQ(error.FileName(), file);
        }
        EXPECT_TRUE(folder.Names().empty());
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace
}  // namespace brindle
