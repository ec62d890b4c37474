// brindle-render: its command line, and what it writes against a plain
// model of the automaton.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/options.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

TEST(RenderOptionsTest, DefaultsAndEveryOption) {
    const auto defaults = std::get<RenderOptions>(ParseRenderArguments({"30", "out.png"}));
    EXPECT_EQ(defaults.rule, 30);
    EXPECT_EQ(defaults.format, BitPictureFormat::Png);
    EXPECT_EQ(defaults.width, 372);
    EXPECT_EQ(defaults.generations, 297);
    EXPECT_EQ(defaults.zoom, 1);
    EXPECT_EQ(defaults.firstRow.mode, FirstRow::Mode::SingleCell);

    const auto all = std::get<RenderOptions>(
        ParseRenderArguments({"--width=1000", "110", "--generations", "16777216", "-", "--zoom", "3", "--start",
                              "random", "--density", "20", "--seed", "18446744073709551615"}));
    EXPECT_EQ(all.width, 1000);
    EXPECT_EQ(all.generations, 16777216);
    EXPECT_EQ(all.format, BitPictureFormat::Pbm);
    EXPECT_EQ(all.firstRow.mode, FirstRow::Mode::Random);
    EXPECT_EQ(all.firstRow.density, 20);
    EXPECT_EQ(all.firstRow.seed, UINT64_MAX);
    EXPECT_TRUE(all.seedGiven);

    EXPECT_EQ(std::get<RenderRequest>(ParseRenderArguments({"-h"})), RenderRequest::Help);
    EXPECT_EQ(std::get<RenderRequest>(ParseRenderArguments({"30", "--version"})), RenderRequest::Version);
}

TEST(RenderOptionsTest, BadInputIsRefusedWithItsReason) {
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"256", "a.png"}, "RULE must be a whole number from 0 to 255, not '256'"},
        {{"-1", "a.png"}, "unknown option -1"},
        {{"x", "a.png"}, "RULE must be a whole number from 0 to 255, not 'x'"},
        {{"30", "a.png", "--width", "0"}, "--width must be a whole number from 1 to 1048576, not '0'"},
        {{"30", "a.png", "--width", "1048577"}, "--width must be a whole number from 1 to 1048576, not '1048577'"},
        {{"30", "a.png", "--zoom", "0"}, "--zoom must be a whole number from 1 to 1024, not '0'"},
        {{"30", "a.png", "--generations", "0"}, "--generations must be a whole number from 1 to 16777216, not '0'"},
        {{"30", "a.png", "--density", "100"}, "--density must be a whole number from 1 to 99, not '100'"},
        {{"30", "a.png", "--density", "0"}, "--density must be a whole number from 1 to 99, not '0'"},
        {{"30", "a.png", "--seed", "-3"}, "--seed must be a whole number from 0 to 18446744073709551615, not '-3'"},
        {{"30", "a.png", "--start", "01a"}, "--start must be single, random or a pattern of 0 and 1, not '01a'"},
        {{"30", "a.gif"}, "OUTPUT must end in .png, .pbm or .txt, or be - for standard output, not 'a.gif'"},
        {{"30", "a.png", "--width"}, "--width needs a value"},
        {{"30", "a.png", "--colour", "red"}, "unknown option --colour"},
        {{"30"}, "RULE and OUTPUT are needed"},
        {{"30", "a.png", "b.png"}, "too many arguments"},
        {{"30", "a.png", "--width", "1048576", "--zoom", "2048"},
         "--zoom must be a whole number from 1 to 1024, not '2048'"},
        {{"30", "a.png", "--width", "1048576", "--zoom", "4096"},
         "--zoom must be a whole number from 1 to 1024, not '4096'"},
        {{"30", "a.png", "--generations", "16777216", "--zoom", "256"},
         "the picture would be more than 2147483647 pixels on a side"},
    };
    for (const auto& c : cases) {
        const ParsedRender parsed = ParseRenderArguments(c.arguments);
        ASSERT_TRUE(std::holds_alternative<RenderUsageError>(parsed)) << c.message;
        EXPECT_EQ(std::get<RenderUsageError>(parsed).message, c.message);
    }
}

// The automaton as plainly as it can be said: each generation's cells from
// the last one's, neighbours taken around the ring.
std::vector<std::vector<bool>> Model(int rule, std::vector<bool> row, int generations) {
    std::vector<std::vector<bool>> rows{row};
    const int width = static_cast<int>(row.size());
    for (int g = 1; g < generations; ++g) {
        std::vector<bool> next(row.size());
        for (int x = 0; x < width; ++x) {
            const int pattern = 4 * row[(x + width - 1) % width] + 2 * row[x] + row[(x + 1) % width];
            next[x] = (rule >> pattern) & 1;
        }
        rows.push_back(row = next);
    }
    return rows;
}

std::vector<bool> SingleCell(int width, int column) {
    std::vector<bool> row(width);
    row[column] = true;
    return row;
}

std::vector<bool> RandomRow(int width, std::uint64_t state, int density) {
    std::vector<bool> row(width);
    const auto threshold = static_cast<std::uint64_t>((static_cast<unsigned __int128>(density) << 64) / 100);
    for (int x = 0; x < width; ++x) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        row[x] = (z ^ (z >> 31)) < threshold;
    }
    return row;
}

struct Outcome {
    int exitCode;
    std::string err;
};

Outcome Render(const std::string& arguments, const test::TempFolder& folder) {
    const std::string command = "'" BRINDLE_RENDER_PATH "' " + arguments + " 2>'" + folder.File("stderr") + "'";
    const int status = std::system(command.c_str());
    const std::string err = test::ReadBytes(folder.File("stderr"));
    std::filesystem::remove(folder.File("stderr"));
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// The cells a written file shows, one row a generation, read back from
// each format: zoomed pictures must show each cell as a whole square.
std::vector<std::vector<bool>> ReadBack(const std::string& file, int width, int zoom) {
    std::vector<std::vector<bool>> rows;
    if (file.ends_with(".txt")) {
        const std::string text = test::ReadBytes(file);
        for (std::size_t at = 0; at < text.size(); at += width + 2) {
            EXPECT_EQ(text.substr(at + width, 2), "\r\n");
            std::vector<bool> row;
            for (int x = 0; x < width; ++x) row.push_back(text[at + x] == '1');
            rows.push_back(row);
        }
        return rows;
    }
    std::vector<std::vector<bool>> pixels;
    if (file.ends_with(".png")) {
        const auto picture = test::ReadGrayPng(file);
        EXPECT_TRUE(picture);
        if (!picture) return rows;
        EXPECT_EQ(picture->bitDepth, 1);
        EXPECT_EQ(picture->width, static_cast<std::uint32_t>(width * zoom));
        for (std::uint32_t y = 0; y < picture->height; ++y) {
            std::vector<bool> row;
            for (std::uint32_t x = 0; x < picture->width; ++x)
                row.push_back(picture->pixels[y * picture->width + x] == 0);
            pixels.push_back(row);
        }
    } else {
        const std::string data = test::ReadBytes(file);
        const std::string header = "P4\n" + std::to_string(width * zoom) + " ";
        EXPECT_EQ(data.substr(0, header.size()), header);
        const std::size_t start = data.find('\n', header.size()) + 1;
        const std::size_t rowBytes = (width * zoom + 7) / 8;
        for (std::size_t at = start; at + rowBytes <= data.size(); at += rowBytes) {
            std::vector<bool> row;
            for (int x = 0; x < width * zoom; ++x) row.push_back((data[at + x / 8] >> (7 - x % 8)) & 1);
            pixels.push_back(row);
        }
    }
    for (std::size_t y = 0; y < pixels.size(); y += zoom) {
        std::vector<bool> row;
        for (int x = 0; x < width; ++x) {
            row.push_back(pixels[y][x * zoom]);
            for (int dy = 0; dy < zoom; ++dy)
                for (int dx = 0; dx < zoom; ++dx) EXPECT_EQ(pixels[y + dy][x * zoom + dx], row.back());
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RenderTest, WritesWhatThePlainModelComputes) {
    const struct {
        const char* name;
        int rule, width, generations, zoom;
        std::string start;
        std::vector<bool> firstRow;
    } cases[] = {
        {"30.png", 30, 372, 297, 1, "", SingleCell(372, 190)},
        {"90.pbm", 90, 100, 60, 1, "", SingleCell(100, 50)},
        {"110.txt", 110, 65, 40, 1, "--start random --seed 7", RandomRow(65, 7, 50)},
        {"150.png", 150, 64, 20, 3, "--start 1101",
         [] {
             std::vector<bool> row(64);
             row[31] = row[32] = row[34] = true;
             return row;
         }()},
        {"54.pbm", 54, 129, 33, 2, "--start random --seed 99 --density 10", RandomRow(129, 99, 10)},
        {"45.png", 45, 1, 5, 5, "", SingleCell(1, 0)},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.File(c.name);
        const Outcome run =
            Render(std::to_string(c.rule) + " '" + file + "' --width " + std::to_string(c.width) + " --generations " +
                       std::to_string(c.generations) + " --zoom " + std::to_string(c.zoom) + " " + c.start,
                   folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const int zoom = std::string(c.name).ends_with(".txt") ? 1 : c.zoom;
        EXPECT_EQ(ReadBack(file, c.width, zoom), Model(c.rule, c.firstRow, c.generations));
    }
}

TEST(RenderTest, AFreshSeedIsPrintedAndReproducesTheRow) {
    test::TempFolder folder;
    const Outcome first = Render("30 '" + folder.File("a.txt") + "' --width 80 --generations 3 --start random", folder);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_TRUE(first.err.starts_with("seed "));
    const std::string seed = first.err.substr(5, first.err.size() - 6);
    EXPECT_EQ(
        Render("30 '" + folder.File("b.txt") + "' --width 80 --generations 3 --start random --seed " + seed, folder)
            .exitCode,
        0);
    EXPECT_EQ(test::ReadBytes(folder.File("a.txt")), test::ReadBytes(folder.File("b.txt")));
}

TEST(RenderTest, BadInputAndFileErrorsWriteNothing) {
    test::TempFolder folder;
    const Outcome usage = Render("300 '" + folder.File("a.png") + "'", folder);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("Usage: brindle-render"), std::string::npos);
    const Outcome missing = Render("30 '" + folder.File("missing/a.png") + "'", folder);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, folder.File("missing/a.png") + " contains an invalid path.\n");
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_EQ(Render("30 - >/dev/full", folder).exitCode, 1);
}

// A render a million cells wide streams its rows: memory follows the
// width, not the picture.
TEST(RenderTest, AWideRenderKeepsItsMemorySmall) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory is no measure";
#endif
    test::TempFolder folder;
    ASSERT_EQ(Render("30 - --width 1048576 --generations 400 >/dev/null", folder).exitCode, 0);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 40 * 1024) << "kB";  // the picture alone would be 52 MB
}

}  // namespace
}  // namespace brindle
