/*
 * Exports regions of a small surface to PNG files in a temporary folder and reads them back to
 * check chunks, header fields and pixels. The failure tests then look at the folder as well as the
 * error: an export that throws must leave the old file's bytes intact and no extra name beside it.
 * The fixture supplies the surface and folder for each test, and Noise() adds a picture big enough
 * to need several data chunks. The last test calls WritePng directly with rows made on demand.
 */
#include "export/png_export.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <utility>

#include "export/file_error.h"
#include "tests/support/colors.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

using test::Red;
using test::Teal;
using test::White;

using test::ChunkTypes;
using test::ReadPng;

// A 6 x 4 surface: row 0 dead, row 1 live, row 2 red, row 3 teal, and a
// different colour in the last column so that edges show.
class PngExportTest : public ::testing::Test {
protected:
    PngExportTest() {
        surface.Create(6, 4, DeadColor);
        const ColorValue rows[] = {DeadColor, LiveColor, Red, Teal};
        for (int y = 0; y < 4; ++y) surface.FillRect(0, y, 5, 1, rows[y]);
        // Column 5 differs from every row colour, so an export that is one column off shows up:
        // the single pixel at 5,2 must be this colour and not Red.
        surface.FillRect(5, 0, 1, 4, MakeColor(1, 2, 3));
    }

    // A width x height surface of random colours, which compresses badly.
    static OffscreenSurface Noise(int width, int height) {
        OffscreenSurface noise;
        noise.Create(width, height, 0);
        // The fixed seed gives the same picture on every run, so its compressed size does not vary
        // between runs.
        std::mt19937 random(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) noise.SetPixel(x, y, random() & 0xFFFFFF);
        return noise;
    }

    OffscreenSurface surface;
    test::TempFolder folder;
};

TEST_F(PngExportTest, WritesOnlyHeaderBackgroundDensityDataAndEndInThatOrder) {
    const OffscreenSurface noise = Noise(200, 150);  // more than one IDAT
    // as_const makes both pointers the same const type; without it the list would mix two pointer
    // types and the loop would not compile.
    for (const OffscreenSurface* source : {&std::as_const(surface), &noise}) {
        const std::string file = folder.File("picture.png");
        ExportRegionPng(*source, {0, 0, source->Width(), source->Height(), file});

        std::vector<std::string> chunks = ChunkTypes(file);
        // Three leading chunks, at least one IDAT and IEND make five. Stopping here on fewer also
        // keeps begin() + 3 within the vector.
        ASSERT_GE(chunks.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(chunks.begin(), chunks.begin() + 3),
                  (std::vector<std::string>{"IHDR", "bKGD", "pHYs"}));
        EXPECT_EQ(chunks.back(), "IEND");
        for (std::size_t k = 3; k + 1 < chunks.size(); ++k) EXPECT_EQ(chunks[k], "IDAT") << "chunk " << k;
        // Five chunks would mean a single IDAT, so the noise has to exceed that to exercise data
        // split over several.
        if (source == &noise) {
            EXPECT_GT(chunks.size(), 5u);
        }

        const auto picture = ReadPng(file);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, static_cast<std::uint32_t>(source->Width()));
        EXPECT_EQ(picture->height, static_cast<std::uint32_t>(source->Height()));
        EXPECT_EQ(picture->bitDepth, 8);
        EXPECT_EQ(picture->colorType, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(picture->interlace, PNG_INTERLACE_NONE);
        ASSERT_TRUE(picture->hasBackground);
        EXPECT_EQ(MakeColor(picture->backgroundRed, picture->backgroundGreen, picture->backgroundBlue), White);
        ASSERT_TRUE(picture->hasPhysical);
        // 3780 pixels per metre times 0.0254 is about 96 pixels per inch.
        EXPECT_EQ(picture->pixelsPerUnitX, 3780u);
        EXPECT_EQ(picture->pixelsPerUnitY, 3780u);
        EXPECT_EQ(picture->unit, PNG_RESOLUTION_METER);
    }
}

// Every region pixel is the surface pixel under it, or white off the surface.
TEST_F(PngExportTest, PixelsAreTheRegionOfTheSurfaceAndWhiteBeyondIt) {
    // The regions cross the surface's edges on different sides. "Past right and bottom" covers
    // columns 3 to 10 and rows 2 to 6, so only 3 x 2 of its 8 x 5 pixels lie on the surface.
    // "Wholly outside" starts at column 6, the first one beyond the last column, 5.
    const struct {
        const char* name;
        int x, y, width, height;
    } regions[] = {
        {"whole surface", 0, 0, 6, 4},         {"inner part", 1, 1, 3, 2},
        {"single pixel", 5, 2, 1, 1},          {"past right and bottom", 3, 2, 8, 5},
        {"before left and top", -2, -1, 5, 3}, {"all around", -3, -2, 12, 9},
        {"wholly outside", 6, 0, 4, 4},        {"far away", 2000000000, -2000000000, 3, 2},
    };
    for (const auto& r : regions) {
        SCOPED_TRACE(r.name);
        const std::string file = folder.File(std::string(r.name) + ".png");
        ExportRegionPng(surface, {r.x, r.y, r.width, r.height, file});
        const auto picture = ReadPng(file);
        ASSERT_TRUE(picture);
        // The size checks stop the test on a mismatch, which keeps the loops below inside the
        // decoded picture.
        ASSERT_EQ(picture->width, static_cast<std::uint32_t>(r.width));
        ASSERT_EQ(picture->height, static_cast<std::uint32_t>(r.height));
        for (int j = 0; j < r.height; ++j) {
            for (int i = 0; i < r.width; ++i) {
                // The sums are 64-bit so that they can't overflow even for far-off regions; they
                // are narrowed to int only once the point is known to be on the surface.
                const std::int64_t px = std::int64_t{r.x} + i, py = std::int64_t{r.y} + j;
                const bool onSurface = px >= 0 && px < surface.Width() && py >= 0 && py < surface.Height();
                const ColorValue expected = onSurface ? surface.Pixel(int(px), int(py)) : White;
                ASSERT_EQ(picture->Pixel(i, j), expected) << "pixel " << i << "," << j;
            }
        }
    }
}

TEST_F(PngExportTest, EmptyRegionThrowsInvalidArgumentAndTouchesNothing) {
    const std::string file = folder.File("kept.png");
    test::WriteBytes(file, "old");
    // Zero and negative sizes are refused alike. The first element is a spelled-out pair because
    // the braces after it take their type from it.
    for (const auto& [width, height] : {std::pair{0, 4}, {6, 0}, {-1, 4}, {6, -5}}) {
        try {
            ExportRegionPng(surface, {0, 0, width, height, file});
            ADD_FAILURE() << width << " x " << height << " did not throw";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), EINVAL);
            EXPECT_EQ(error.FileName(), file);
        }
    }
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.png"});
    EXPECT_EQ(test::ReadBytes(file), "old");
}

TEST_F(PngExportTest, MissingFolderThrowsInvalidPathAndCreatesNothing) {
    const std::string file = folder.File("missing/picture.png");
    try {
        ExportRegionPng(surface, {0, 0, 6, 4, file});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Cause(), ENOENT);
        // The error carries the name the caller asked for, not that of any temporary file.
        EXPECT_EQ(error.Message(), file + " contains an invalid path.");
    }
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(PngExportTest, SaveReplacesAnExistingFileWithANewFilesPermissions) {
    const std::string file = folder.File("picture.png");
    test::WriteBytes(file, "old");
    chmod(file.c_str(), 0600);
    ExportRegionPng(surface, {0, 0, 6, 4, file});

    EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture.png"});
    const auto picture = ReadPng(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Pixel(0, 2), Red);
    // umask can only be read by setting it, so a dummy value goes in and the real one is put back
    // at once.
    const mode_t mask = umask(022);
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // With a mask of 022 this is 0644. Writing into the old file would have kept its 0600, so this
    // shows that a new file took its place.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);
}

// The temporary name does not grow with the target's, synced or not.
TEST_F(PngExportTest, LongestFileNameSaves) {
    const std::string name = std::string(251, 'p') + ".png";  // 255 bytes, the most a name may have
    // The second pass also replaces the file saved by the first.
    for (FileKind kind : {FileKind::Batch, FileKind::Document}) {
        ExportRegionPng(surface, {0, 0, 6, 4, folder.File(name)}, kind);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
    }
}

// A target that is a folder cannot be replaced: the folder stays and no
// temporary file is left next to it.
TEST_F(PngExportTest, FolderInTheWayThrowsAndSurvives) {
    const std::string file = folder.File("picture.png");
    std::filesystem::create_directory(file);
    // The file inside lets the test tell a folder that was left alone from one that was removed
    // and made again.
    test::WriteBytes(file + "/inside", "kept");
    EXPECT_THROW(ExportRegionPng(surface, {0, 0, 6, 4, file}), FileError);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture.png"});
    EXPECT_EQ(test::ReadBytes(file + "/inside"), "kept");
}

// Writes fail part-way, once while encoding (the picture is larger than the
// stream's buffer) and once when the last bytes are flushed.
TEST_F(PngExportTest, FailedWriteKeepsTheExistingFileAndLeavesNoTemporaryFile) {
    const OffscreenSurface noise = Noise(200, 150);
    const std::string file = folder.File("picture.png");
    test::WriteBytes(file, "the existing picture");
    for (const OffscreenSurface* source : {&std::as_const(surface), &noise}) {
        try {
            // The limit lives inside the try block, so it ends before the handler and the checks
            // below run. Even the 6 x 4 picture exceeds 40 bytes: the signature and IHDR take 8 +
            // 25 = 33, and bKGD adds 18.
            const test::FileSizeLimit limit(40);
            ExportRegionPng(*source, {0, 0, source->Width(), source->Height(), file});
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_EQ(error.Cause(), EFBIG);
            EXPECT_EQ(error.Message(), "An unknown error occurred while accessing " + file + ".");
        }
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"picture.png"});
        EXPECT_EQ(test::ReadBytes(file), "the existing picture");
    }
}

TEST_F(PngExportTest, WritePngWritesTheRowsItIsGiven) {
    // The products stay below 256 (at most 160, 120 and 102), and swapping x and y changes the
    // colour, so mixed-up axes are noticed.
    const auto colourAt = [](int x, int y) { return MakeColor(x * 40, y * 60, (x ^ y) * 17); };
    std::vector<ColorValue> row(5);
    // Every call returns the same buffer with new contents. The picture comes out right only if a
    // row is used up before the next is requested; a writer that merely kept the pointers would
    // see the last row three times.
    WritePng(folder.File("rows.png"), 5, 3, [&](int y) {
        for (int x = 0; x < 5; ++x) row[x] = colourAt(x, y);
        return row.data();
    });
    const auto picture = ReadPng(folder.File("rows.png"));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 5u);
    ASSERT_EQ(picture->height, 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(picture->Pixel(x, y), colourAt(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace brindle
