// brindle-render: its command line, and what it writes against a plain
// model of the automaton.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "render/options.h"
#include "tests/render/run_render.h"
#include "tests/support/edges_model.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

// ParseRenderArguments returns a variant: options, a help or version request, or a usage error.
// std::get throws when another alternative is held, and the test then fails instead of reading
// wrong values.
TEST(RenderOptionsTest, DefaultsAndEveryOption) {
    const auto defaults = std::get<RenderOptions>(ParseRenderArguments({"30", "out.png"}));
    EXPECT_EQ(defaults.rule, 30);
    EXPECT_EQ(defaults.format, BitPictureFormat::Png);
    EXPECT_EQ(defaults.width, 372);
    EXPECT_EQ(defaults.generations, 297);
    EXPECT_EQ(defaults.zoom, 1);
    EXPECT_EQ(defaults.firstRow.mode, FirstRow::Mode::SingleCell);

    // Options may stand before, between and after RULE and OUTPUT, with their value after "=" or
    // as the next argument, and "-" counts as OUTPUT, not as an option. The seed is 2^64 - 1 and
    // the generations are 2^24, both the largest accepted.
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
    EXPECT_EQ(defaults.edges, Edges::Ring);
    EXPECT_EQ(std::get<RenderOptions>(ParseRenderArguments({"30", "a.png", "--edges=open"})).edges, Edges::Open);
    // A value may be written as a power. 2^40 needs the 64-bit shift on the next line, because 1
    // << 40 on a 32-bit int is undefined.
    EXPECT_EQ(std::get<RenderOptions>(ParseRenderArguments({"30", "a.png", "--generation", "2^40"})).generation,
              std::int64_t{1} << 40);

    // A request for help or the version wins over missing arguments: "-h" has neither RULE nor
    // OUTPUT here, and "--version" comes with no OUTPUT, yet neither gives "RULE and OUTPUT are
    // needed".
    EXPECT_EQ(std::get<RenderRequest>(ParseRenderArguments({"-h"})), RenderRequest::Help);
    EXPECT_EQ(std::get<RenderRequest>(ParseRenderArguments({"30", "--version"})), RenderRequest::Version);
}

// The extension is taken from the end of the whole path: "d.x/e.TXT" is a text although its folder
// has a dot too.
TEST(RenderOptionsTest, TheExtensionPicksTheFormatInAnyCase) {
    const struct {
        const char* output;
        BitPictureFormat format;
    } cases[] = {
        {"A.PNG", BitPictureFormat::Png},      {"b.Pbm", BitPictureFormat::Pbm}, {"c.tXt", BitPictureFormat::Text},
        {"d.x/e.TXT", BitPictureFormat::Text}, {"-", BitPictureFormat::Pbm},     {"f.sVG", BitPictureFormat::Svg},
    };
    for (const auto& c : cases) {
        const ParsedRender parsed = ParseRenderArguments({"30", c.output});
        // Stops the test before std::get would throw, so that the failure names the output.
        ASSERT_TRUE(std::holds_alternative<RenderOptions>(parsed)) << c.output;
        EXPECT_EQ(std::get<RenderOptions>(parsed).format, c.format) << c.output;
    }
}

// Options that depend on each other are judged after the whole command line is read: the 13-cell
// pattern is refused in a ring of 12 whichever option comes first, and a later "--start single"
// takes away what "--seed" needed. The limit of --generation depends on the edges: 2^62 when open,
// 2^40 otherwise, so 2^41 fails with dead edges. 16777216 generations at zoom 256 make 4294967296
// pixel rows, more than 2147483647.
TEST(RenderOptionsTest, BadInputIsRefusedWithItsReason) {
    const struct {
        std::vector<std::string> arguments;
        // The bare reason: the program puts its own name before it and the hint about --help after
        // it, as the tests that run it show.
        const char* message;
    } cases[] = {
        {{"256", "a.png"}, "RULE must be a whole number from 0 to 255, not '256'"},
        {{"-1", "a.png"}, "RULE must be a whole number from 0 to 255, not '-1'"},
        {{"x", "a.png"}, "RULE must be a whole number from 0 to 255, not 'x'"},
        {{"30", "a.png", "--width", "0"}, "--width must be a whole number from 1 to 1048576, not '0'"},
        {{"30", "a.png", "--width", "1048577"}, "--width must be a whole number from 1 to 1048576, not '1048577'"},
        {{"30", "a.png", "--zoom", "0"}, "--zoom must be a whole number from 1 to 1024, not '0'"},
        {{"30", "a.png", "--generations", "0"}, "--generations must be a whole number from 1 to 16777216, not '0'"},
        {{"30", "a.png", "--density", "100"}, "--density must be a whole number from 1 to 99, not '100'"},
        {{"30", "a.png", "--density", "0"}, "--density must be a whole number from 1 to 99, not '0'"},
        {{"30", "a.png", "--seed", "-3"}, "--seed must be a whole number from 0 to 18446744073709551615, not '-3'"},
        {{"30", "a.png", "--start", "01a"}, "--start must be single, random or a pattern of 0 and 1, not '01a'"},
        {{"30", "a.gif"}, "OUTPUT must end in .png, .pbm, .svg or .txt, or be - for standard output, not 'a.gif'"},
        {{"30", ".png"}, "OUTPUT must end in .png, .pbm, .svg or .txt, or be - for standard output, not '.png'"},
        {{"30", "a\n\x1b[2J.gif"},
         "OUTPUT must end in .png, .pbm, .svg or .txt, or be - for standard output, not 'a\\n\\x1b[2J.gif'"},
        {{"30", "a.png", "--width", "1\t"}, "--width must be a whole number from 1 to 1048576, not '1\\t'"},
        {{"30", "a.png", "--\r"}, "unknown option --\\r"},
        {{"30", "a.png", "--density", "20"}, "--density needs --start random"},
        {{"30", "a.png", "--seed=7", "--start", "101"}, "--seed needs --start random"},
        {{"30", "a.png", "--start", "random", "--seed", "7", "--start", "single"}, "--seed needs --start random"},
        {{"30", "a.png", "--generation", "2^63"},
         "--generation must be a whole number from 0 to 1099511627776, not '2^63'"},
        {{"30", "a.png", "--generation", "2^41", "--edges", "dead"},
         "--generation must be a whole number from 0 to 1099511627776, not '2^41'"},
        {{"30", "a.png", "--generation", "2^63", "--edges", "open"},
         "--generation must be a whole number from 0 to 4611686018427387904, not '2^63'"},
        {{"30", "a.png", "--width", "12", "--start", "1010101010101"}, "the pattern is 13 cells wide, the ring 12"},
        {{"30", "a.png", "--recipe", "width=12 start=1010101010101"}, "the pattern is 13 cells wide, the ring 12"},
        {{"30", "a.png", "--start", "1010101010101", "--width", "12"}, "the pattern is 13 cells wide, the ring 12"},
        {{"30", "a.png", "--width"}, "--width needs a value"},
        {{"30", "a.png", "--colour", "red"}, "unknown option --colour"},
        {{"30", "a.png", "--edges", "wrap"}, "--edges must be ring, dead, live, mirror or open, not 'wrap'"},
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

// A user's value of any length is quoted shortened: its start, "…" and its
// length, the start escaped as any value is; a short one whole.
TEST(RenderOptionsTest, LongValuesAreQuotedShortened) {
    // The "2" at the very end is what makes the pattern invalid, so the value has to be checked to
    // its last character although the message shows its first 60.
    const std::string pattern = std::string(120087, '0') + "2";
    // The first 60 characters, the ellipsis and the count. The ellipsis takes three bytes in
    // UTF-8, so substr(0, 63) below keeps the zeros and the ellipsis and drops the count, which
    // belongs after the closing quote.
    const std::string start = std::string(60, '0') + "… (120088 characters)";
    // Up to 80 characters are quoted whole, and 81 are cut to 60. Characters are counted before
    // escaping: the escape character is one of the 60, which leaves room for 59 letters, though it
    // is shown as four. An unknown option's dashes count too: 2 + 58 shown, 102 in all.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"30", "a.png", "--start", pattern},
         "--start must be single, random or a pattern of 0 and 1, not '" + start.substr(0, 63) +
             "' (120088 characters)"},
        {{"30", "a.png", "--recipe", "start=" + pattern},
         "recipe: 'start' must be single, random or a pattern of 0 and 1, not '" + start.substr(0, 63) +
             "' (120088 characters)"},
        {{"30", "a.png", "--recipe", "rule=3 " + std::string(100, 'k') + "=1"},
         "recipe: unknown key '" + std::string(60, 'k') + "…' (100 characters)"},
        {{"30", "a.png", "--width", std::string(81, '9')},
         "--width must be a whole number from 1 to 1048576, not '" + std::string(60, '9') + "…' (81 characters)"},
        {{"30", "a.png", "--width", std::string(80, '9')},
         "--width must be a whole number from 1 to 1048576, not '" + std::string(80, '9') + "'"},
        {{"30", "a.png", "--edges", "\x1b" + std::string(200, 'e')},
         "--edges must be ring, dead, live, mirror or open, not '\\x1b" + std::string(59, 'e') + "…' (201 characters)"},
        {{"30", std::string(100000, 'o') + ".gif"},
         "OUTPUT must end in .png, .pbm, .svg or .txt, or be - for standard output, not '" + std::string(60, 'o') +
             "…' (100004 characters)"},
        {{"30", "a.png", "--" + std::string(100, 'x')},
         "unknown option --" + std::string(58, 'x') + "… (102 characters)"},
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
    // The first row is generation 0, so the result has `generations` rows, and asking for 1
    // returns the start unchanged.
    std::vector<std::vector<bool>> rows{row};
    const int width = static_cast<int>(row.size());
    for (int g = 1; g < generations; ++g) {
        // The new cells go into a row of their own, because each is computed from its neighbours'
        // old values, which writing in place would overwrite.
        std::vector<bool> next(row.size());
        for (int x = 0; x < width; ++x) {
            // The left neighbour, the cell and the right neighbour form a number from 0 to 7,
            // which picks a bit of the rule. Under rule 30 (binary 00011110), 100 is 4 and bit 4
            // gives a live cell, while 101 is 5 and gives a dead one. Adding width - 1 instead of
            // subtracting 1 keeps the remainder from going negative at x = 0. In a ring of one
            // cell all three are that cell, so the number is 0 or 7.
            const int pattern = 4 * row[(x + width - 1) % width] + 2 * row[x] + row[(x + 1) % width];
            next[x] = (rule >> pattern) & 1;
        }
        // Stores the new generation and makes it the base of the next. The row was passed by
        // value, so the caller's copy keeps the start.
        rows.push_back(row = next);
    }
    return rows;
}

// The column must lie from 0 to width - 1, as operator[] doesn't check it.
std::vector<bool> SingleCell(int width, int column) {
    std::vector<bool> row(width);
    row[column] = true;
    return row;
}

// The random first row, computed apart from the program with the splitmix64 generator. The state
// advances once a cell, so a cell depends on the seed, its column and the density, and a wider row
// with the same seed begins with the same cells.
std::vector<bool> RandomRow(int width, std::uint64_t state, int density) {
    std::vector<bool> row(width);
    // The density as a share of the 64-bit range: 50 gives 2^63, so half of the values lie below
    // it. The shift by 64 needs 128 bits, and the quotient fits into 64 again because a density is
    // at most 99.
    const auto threshold = static_cast<std::uint64_t>((static_cast<unsigned __int128>(density) << 64) / 100);
    for (int x = 0; x < width; ++x) {
        // The step and the products below wrap modulo 2^64, which unsigned arithmetic defines and
        // the generator relies on.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        row[x] = (z ^ (z >> 31)) < threshold;
    }
    return row;
}

using test::Outcome;
using test::Render;

// The cells a written file shows, one row a generation, read back from
// each format: zoomed pictures must show each cell as a whole square.
std::vector<std::vector<bool>> ReadBack(const std::string& file, int width, int zoom) {
    // Text is read straight into cells. PNG and PBM are first read into pixels, and the loop at
    // the end folds these into cells. A name that ends in neither ".txt" nor ".png" is read as
    // PBM, "60.PBM" among them. The height isn't checked here: callers compare the rows with the
    // expected ones, so a missing row shows there.
    std::vector<std::vector<bool>> rows;
    if (file.ends_with(".txt")) {
        const std::string text = test::ReadBytes(file);
        // A line is the cells and a CR LF, hence width + 2 bytes.
        for (std::size_t at = 0; at < text.size(); at += width + 2) {
            // Checked before the cells are read: if the text ends inside a line, substr throws
            // because its start lies past the end, so the loop below doesn't index beyond the
            // text.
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
        // ASSERT can't be used in a function that returns a value, so the missing picture is
        // recorded above and empty rows go back, which differ from any expected picture.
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
        // The header is compared as far as the width. The height after it is skipped up to its
        // newline, and the number of rows follows from the data.
        const std::string header = "P4\n" + std::to_string(width * zoom) + " ";
        EXPECT_EQ(data.substr(0, header.size()), header);
        const std::size_t start = data.find('\n', header.size()) + 1;
        // PBM rows are padded to whole bytes: 129 cells at zoom 2 are 258 pixels, which take 33
        // bytes, the last with 6 unused bits.
        const std::size_t rowBytes = (width * zoom + 7) / 8;
        // Bytes that don't fill a whole row are left unread. WritesWhatThePlainModelComputes
        // therefore compares the file's size as well.
        for (std::size_t at = start; at + rowBytes <= data.size(); at += rowBytes) {
            std::vector<bool> row;
            // The leftmost pixel is the highest bit: pixel 10 is bit 5 of the row's second byte. A
            // set bit is black, a live cell, whereas in the PNG above a live cell is the grey
            // value 0.
            for (int x = 0; x < width * zoom; ++x) row.push_back((data[at + x / 8] >> (7 - x % 8)) & 1);
            pixels.push_back(row);
        }
    }
    // The number of pixel rows must be a multiple of zoom, because the check below reads zoom rows
    // from each y.
    for (std::size_t y = 0; y < pixels.size(); y += zoom) {
        std::vector<bool> row;
        for (int x = 0; x < width; ++x) {
            // The top left pixel stands for the cell, and the other pixels of its square must
            // equal it. A picture shifted by one pixel would fail here even if the sampled pixels
            // happened to match.
            row.push_back(pixels[y][x * zoom]);
            for (int dy = 0; dy < zoom; ++dy)
                for (int dx = 0; dx < zoom; ++dx) EXPECT_EQ(pixels[y + dy][x * zoom + dx], row.back());
        }
        rows.push_back(row);
    }
    return rows;
}

// Between them the cases cover the three formats ReadBack knows, an upper-case extension, the
// three kinds of start, pixel rows that don't end on a byte, and a ring of a single cell that is
// its own neighbour on both sides.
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
             // The pattern 1101 begins at column 31 of 64, so its zero falls on column 33.
             row[31] = row[32] = row[34] = true;
             return row;
         }()},
        {"54.pbm", 54, 129, 33, 2, "--start random --seed 99 --density 10", RandomRow(129, 99, 10)},
        {"45.png", 45, 1, 5, 5, "", SingleCell(1, 0)},
        {"60.PBM", 60, 50, 30, 2, "", SingleCell(50, 25)},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder.File(c.name);
        // The command line goes through a shell, so the file name is quoted.
        const Outcome run =
            Render(std::to_string(c.rule) + " '" + file + "' --width " + std::to_string(c.width) + " --generations " +
                       std::to_string(c.generations) + " --zoom " + std::to_string(c.zoom) + " " + c.start,
                   folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const int zoom = std::string(c.name).ends_with(".txt") ? 1 : c.zoom;
        EXPECT_EQ(ReadBack(file, c.width, zoom), Model(c.rule, c.firstRow, c.generations));
        // The program's own parser picks the format from the name; the rule 0 is there just to
        // make the arguments complete.
        const auto format = std::get<RenderOptions>(ParseRenderArguments({"0", c.name})).format;
        // Where a format's size can be told in advance, the file must match it to the byte: 40
        // lines of 65 cells and a CR LF are 2680 bytes.
        if (const auto bytes = BitPictureBytes(format, c.width, c.generations, c.zoom)) {
            EXPECT_EQ(std::filesystem::file_size(file), *bytes);
        }
    }
}

// Each edge as its definition says, for a single cell that reaches the
// edges and a random row.
// With a recipe's wrap=H the picture is H rows high and generation g is on
// row g mod H; rows no generation drawn has reached are dead. In every
// format, as a window whose picture wraps its history shows it.
TEST(RenderTest, AWrappedPictureShowsGenerationGOnRowGModH) {
    // In the case 8, 5, 10 the generations 8 to 12 land on rows 8, 9, 0, 1 and 2, and rows 3 to 7
    // stay dead. No case draws more generations than the picture has rows, so no row is drawn
    // twice.
    const struct {
        int generation, generations, wrap;
    } cases[] = {
        {0, 10, 10},       // every row, in order
        {0, 4, 10},        // the rows below not reached yet
        {3, 4, 10},        // dead above and below
        {8, 5, 10},        // wraps: generations 10 to 12 on top, 8 and 9 at the bottom
        {25, 10, 10},      // wraps onto row 5
        {1000, 297, 297},  // the window at generation 1000 with 297 rows
        {13, 1, 1},
    };
    constexpr int Width = 40;
    test::TempFolder folder;
    for (const auto& c : cases) {
        const int last = c.generation + c.generations - 1;
        // The model can't start in the middle, so it runs from generation 0 through the last one
        // shown, and the loop below picks out the window.
        const std::vector<std::vector<bool>> run = Model(30, SingleCell(Width, 20), last + 1);
        std::vector<std::vector<bool>> expected(c.wrap, std::vector<bool>(Width));
        for (int g = c.generation; g <= last; ++g) expected[g % c.wrap] = run[g];
        const std::string recipe = "wrap=" + std::to_string(c.wrap) + " generation=" + std::to_string(c.generation) +
                                   " generations=" + std::to_string(c.generations);
        // The command asks for zoom 2 in all three formats. A text ignores it and has one
        // character a cell, so it is read back with zoom 1.
        for (const std::string name : {"w.txt", "w.png", "w.pbm"}) {
            SCOPED_TRACE(recipe + " " + name);
            const Outcome outcome =
                Render("30 --width 40 --zoom 2 --recipe " + test::Quoted(recipe) + " " + folder.File(name), folder);
            ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
            EXPECT_EQ(ReadBack(folder.File(name), Width, name == "w.txt" ? 1 : 2), expected);
        }
    }
}

// A pattern as wide as the ring is that row, column 0 first, whatever the
// width's parity; rule 184's all-live row, given back, stays a fixed point.
TEST(RenderTest, APatternAsWideAsTheRingIsThatRowCellForCell) {
    test::TempFolder folder;
    // In the first case column 0 of the next row is live because its left neighbour is column 7,
    // across the ring's seam. Rule 204 copies each cell, so a row shifted by even one column would
    // show in both lines.
    const struct {
        int rule, width;
        std::string pattern, nextRow;
    } cases[] = {
        {30, 8, "00000011", "10000110"},
        {184, 12, "111111111111", "111111111111"},
        {204, 7, "1000001", "1000001"},
        {204, 200, "1" + std::string(198, '0') + "1", "1" + std::string(198, '0') + "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const std::string file = folder.File("row.txt");
        const Outcome run = Render(std::to_string(c.rule) + " '" + file + "' --width " + std::to_string(c.width) +
                                       " --generations 2 --start " + c.pattern,
                                   folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(test::ReadBytes(file), c.pattern + "\r\n" + c.nextRow + "\r\n");
    }
}

// Rule 60 takes cell x to x and x + 1: one cell at generation n is live
// at the offsets k for which n choose k is odd, 0 and 2^62 at 2^62.
TEST(RenderTest, AnOpenLineIsDrawnAtGeneration2To62) {
    // No model can step this far, so the expected text comes from the arithmetic. The start cell
    // is column 4 of 9. One generation later offsets 0 and 1 are live, two later offsets 0 and 2,
    // as the rows show. The copy 2^62 cells away lies outside the window.
    test::TempFolder folder;
    const std::string file = folder.File("far.txt");
    const Outcome run = Render("60 '" + file + "' --width 9 --generations 3 --edges open --generation 2^62", folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(test::ReadBytes(file), "000010000\r\n000011000\r\n000010100\r\n");
}

TEST(RenderTest, EveryEdgeDrawsWhatItsDefinitionComputes) {
    test::TempFolder folder;
    for (const Edges edges : AllEdges) {
        // Live cells spread by at most one column a generation, so the single cell at column 20 of
        // 41 needs 20 generations to reach the ends. The 60 drawn leave time for the edges to
        // shape the picture.
        for (const auto& [rule, start, first] :
             {std::tuple(30, std::string(""), SingleCell(41, 20)),
              std::tuple(73, std::string("--start random --seed 5"), RandomRow(41, 5, 50))}) {
            SCOPED_TRACE(std::string(EdgesName(edges)) + ", rule " + std::to_string(rule));
            const std::string file = folder.File(std::string(EdgesName(edges)) + ".pbm");
            const Outcome run = Render(std::to_string(rule) + " '" + file + "' --width 41 --generations 60 --edges " +
                                           std::string(EdgesName(edges)) + " " + start,
                                       folder);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            std::vector<std::uint8_t> cells(first.begin(), first.end());
            test::EdgesModel model(cells, edges);
            std::vector<std::vector<bool>> expected;
            for (int generation = 0; generation < 60; ++generation) {
                // Generation 0 is the given row itself, so the model steps before each later row
                // and not before the first.
                if (generation > 0) model.Step(rule);
                std::vector<bool> row(41);
                for (int x = 0; x < 41; ++x) row[x] = model.Cell(x);
                expected.push_back(row);
            }
            EXPECT_EQ(ReadBack(file, 41, 1), expected);
        }
    }
}

TEST(RenderTest, AFreshSeedIsPrintedAndReproducesTheRow) {
    test::TempFolder folder;
    // With no --seed the program chooses one and reports it on standard error, which keeps the
    // picture's own output unmixed.
    const Outcome first = Render("30 '" + folder.File("a.txt") + "' --width 80 --generations 3 --start random", folder);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_TRUE(first.err.starts_with("brindle-render: seed "));
    // The prefix is 21 characters long, and the 22nd to go is the newline at the end.
    const std::string seed = first.err.substr(21, first.err.size() - 22);
    EXPECT_EQ(
        Render("30 '" + folder.File("b.txt") + "' --width 80 --generations 3 --start random --seed " + seed, folder)
            .exitCode,
        0);
    EXPECT_EQ(test::ReadBytes(folder.File("a.txt")), test::ReadBytes(folder.File("b.txt")));
}

// Exit code 2 means the command line was refused, 1 that the picture couldn't be written.
TEST(RenderTest, BadInputAndFileErrorsWriteNothing) {
    test::TempFolder folder;
    const Outcome usage = Render("300 '" + folder.File("a.png") + "'", folder);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err,
              "brindle-render: RULE must be a whole number from 0 to 255, not '300'\n"
              "Try 'brindle-render --help'.\n");
    const Outcome seedAlone = Render("30 '" + folder.File("a.png") + "' --seed 4", folder);
    EXPECT_EQ(seedAlone.exitCode, 2);
    EXPECT_EQ(seedAlone.err, "brindle-render: --seed needs --start random\nTry 'brindle-render --help'.\n");
    const Outcome missing = Render("30 '" + folder.File("missing/a.png") + "'", folder);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "brindle-render: cannot write " + folder.File("missing/a.png") + ": the folder " +
                               folder.File("missing") + " does not exist\n");
    // This has to come before the help is written below, which puts a file into the same folder.
    EXPECT_TRUE(folder.Names().empty());
    // Linux's /dev/full fails each write as a full disk does, so this takes the path of a failed
    // write without filling anything.
    const Outcome full = Render("30 - >/dev/full", folder);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "brindle-render: cannot write to standard output: the disk is full\n");

    const Outcome help = Render("--help >'" + folder.File("help") + "'", folder);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(test::ReadBytes(folder.File("help")).starts_with("Usage: brindle-render RULE OUTPUT"));
}

// What is at the name, or missing along its path, is said plainly, with
// control characters escaped; nothing is written.
TEST(RenderTest, WhatStandsInTheWayIsNamed) {
    test::TempFolder folder;
    const auto at = [&](const std::string& name) { return folder.File(name); };
    std::filesystem::create_directory(at("folder.png"));
    // Opening a FIFO for writing normally waits until someone reads it, so a program that didn't
    // look first would hang here.
    ASSERT_EQ(mkfifo(at("fifo.pbm").c_str(), 0644), 0);
    test::WriteBytes(at("plain"), "a file");
    const struct {
        std::string output;
        std::string message;
    } cases[] = {
        {at("folder.png"), at("folder.png") + " is a folder, not a file"},
        {at("fifo.pbm"), at("fifo.pbm") + " is a FIFO, not a file"},
        {at("plain/x.txt"), "cannot write " + at("plain/x.txt") + ": " + at("plain") + " is not a folder"},
        {at("new\nline/\x1b.png"),
         "cannot write " + at("new\\nline/\\x1b.png") + ": the folder " + at("new\\nline") + " does not exist"},
    };
    for (const auto& c : cases) {
        const Outcome run = Render("30 '" + c.output + "'", folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "brindle-render: " + c.message + "\n");
    }
    // The folder and the FIFO are still there under their names: neither was replaced by a
    // picture, and no temporary file was left beside them.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"fifo.pbm", "folder.png", "plain"}));
}

// A pseudo-terminal, whose other side a child takes as one of its
// standard streams: isatty holds there.
class Terminal {
public:
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. grantpt and
    // unlockpt must both succeed before the other side can be opened.
    Terminal() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
        EXPECT_GE(master_, 0);
        EXPECT_EQ(grantpt(master_), 0);
        EXPECT_EQ(unlockpt(master_), 0);
        // ptsname returns a buffer that a later call may overwrite, so the name is copied.
        name_ = ptsname(master_);
    }
    ~Terminal() { close(master_); }
    // A copy would close the same descriptor a second time.
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // In the child: the terminal becomes stream fd.
    void Become(int fd) const {
        // Runs between fork and exec. After dup2 the stream has its own reference to the terminal,
        // so the extra descriptor can go.
        const int side = open(name_.c_str(), O_RDWR | O_NOCTTY);
        dup2(side, fd);
        close(side);
    }
    // What the terminal shows until enough(shown) holds or the child has
    // ended (it is left to be waited for). The deadline only bounds a
    // failure.
    std::string Read(pid_t child, const std::function<bool(const std::string&)>& enough) const {
        std::string shown;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!enough(shown) && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{master_, POLLIN, 0};
            char buffer[4096];
            const ssize_t length =
                poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) ? read(master_, buffer, sizeof buffer) : 0;
            if (length > 0) {
                shown.append(buffer, static_cast<std::size_t>(length));
            } else if (Ended(child)) {
                break;
            }
        }
        return shown;
    }

private:
    static bool Ended(pid_t child) {
        siginfo_t info{};
        // WNOWAIT leaves the ended child to be waited for, so ExitCode can still fetch its status.
        // With WNOHANG waitid also returns 0 while the child runs, and then the zeroed si_pid
        // tells the two apart.
        return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
    }
    int master_;
    std::string name_;
};

// Starts the program with arguments; the child runs prepare first (to set
// its standard streams).
pid_t Start(const std::vector<std::string>& arguments, const std::function<void()>& prepare) {
    // The pointers refer to the caller's strings, which the child has as its own copy after fork.
    // execv takes non-const pointers but doesn't change the strings.
    std::vector<char*> argv{const_cast<char*>(BRINDLE_RENDER_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        prepare();
        execv(BRINDLE_RENDER_PATH, argv.data());
        // Reached when execv fails, with the code shells use for a command not found. _exit skips
        // the exit handlers and buffered output the child inherited from the test, which exit
        // would run and write a second time.
        _exit(127);
    }
    EXPECT_GT(child, 0);
    return child;
}

// In the child: stream fd goes to fileName.
void Redirect(int fd, const std::string& fileName) {
    // A relative name is resolved in the child's current folder, so a chdir has to come before it.
    const int file = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, fd);
    close(file);
}

// The child's exit code, or -1 when a signal ended it.
int ExitCode(pid_t child) {
    // This reaps the child, so it may be called once for each. A program that catches a signal and
    // then exits gives its own code, not -1.
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Binary PBM is never written to a terminal; a named file is, whatever
// standard output is.
TEST(RenderTest, PbmIsNotWrittenToATerminal) {
    const struct {
        std::string output;
        int exitCode;
        std::string err;
    } cases[] = {
        {"-", 2,
         "brindle-render: will not write a PBM picture to a terminal: redirect standard output, or name a file\n"},
        {"x.pbm", 0, ""},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        const Terminal terminal;
        const pid_t child = Start({"30", c.output}, [&] {
            // The folder is changed first, so that both "x.pbm" and "stderr" land in the temporary
            // folder. Code 126 tells this failure from the 127 of a failed exec.
            if (chdir(folder.Path().c_str()) != 0) _exit(126);
            terminal.Become(STDOUT_FILENO);
            Redirect(STDERR_FILENO, "stderr");
        });
        // The condition never holds, so this collects what the terminal shows until the child
        // ends, and it must be nothing in both cases.
        EXPECT_EQ(terminal.Read(child, [](const std::string&) { return false; }), "");
        EXPECT_EQ(ExitCode(child), c.exitCode);
        EXPECT_EQ(test::ReadBytes(folder.File("stderr")), c.err);
    }
}

// Progress comes every so often on a terminal, however few the
// generations: here fewer than 1,024, each of them 1,024 rows of 64 Mpixels.
TEST(RenderTest, ProgressOnATerminalComesByTime) {
    const Terminal terminal;
    // At this size the picture is 1,024,000 pixel rows of 8 MiB each, far too much to finish
    // before the first progress line appears. Standard output goes to /dev/null, which is no
    // terminal, so the PBM is allowed.
    const pid_t child = Start({"30", "-", "--width", "65536", "--zoom", "1024", "--generations", "1000"}, [&] {
        terminal.Become(STDERR_FILENO);
        Redirect(STDOUT_FILENO, "/dev/null");
    });
    const std::string shown =
        terminal.Read(child, [](const std::string& text) { return text.find(" of 1000 (") != std::string::npos; });
    // The progress line has been seen, so the run is cut short. ExitCode is called to reap the
    // child, and its result doesn't matter.
    kill(child, SIGTERM);
    ExitCode(child);
    EXPECT_TRUE(shown.starts_with("\rbrindle-render: generation ")) << shown;
    EXPECT_NE(shown.find(" of 1000 ("), std::string::npos) << shown;
}

// Stopped while it writes, the program leaves the old file as it was and no
// temporary file.
TEST(RenderTest, StopSignalsLeaveTheOldFileAndNoTemporary) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        test::TempFolder folder;
        test::WriteBytes(folder.File("x.png"), "old");
        // A picture of 2^20 by 2^24 cells is still being written when the signal arrives, so the
        // signal meets an unfinished file.
        const pid_t child =
            Start({"30", folder.File("x.png"), "--width", "1048576", "--generations", "16777216"}, [] {});
        // The temporary file appears once the signals are handled.
        siginfo_t info{};
        // Waits for a second name beside x.png. The loop also ends when the child does, so a
        // program that fails early fails the test instead of hanging it.
        while (folder.Names().size() < 2 &&
               (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(child, signal);
        // The program has to catch the signal, clean up and exit by itself: 130 for SIGINT, 143
        // for SIGTERM. Had the signal's default action ended it, ExitCode would return -1.
        EXPECT_EQ(ExitCode(child), 128 + signal);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.png"});
        EXPECT_EQ(test::ReadBytes(folder.File("x.png")), "old");
    }
}

// Beyond the file-size limit (ulimit -f) a write fails and is cleaned up as
// any other: the old file stays.
TEST(RenderTest, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile) {
    test::TempFolder folder;
    test::WriteBytes(folder.File("x.txt"), "old");
    // The text needs 1000 lines of 1002 bytes, about 1 MB, far above 64 blocks whether the shell
    // counts them as 512 or 1024 bytes. Passing the limit raises SIGXFSZ, which kills a process by
    // default, so exit code 1 with a message shows that the program gets the failed write instead.
    const Outcome run =
        Render("30 '" + folder.File("x.txt") + "' --width 1000 --generations 1000", folder, "ulimit -f 64; exec ");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "brindle-render: cannot write " + folder.File("x.txt") + ": the file is too large\n");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.txt"});
    EXPECT_EQ(test::ReadBytes(folder.File("x.txt")), "old");
}

// A text or PBM picture larger than any disk's free space is refused
// before a byte is written. (The file-size limit only makes a write that
// got past the check fail at once instead of filling the disk.)
TEST(RenderTest, AFileThatCannotFitIsRefusedBeforeWriting) {
    // The text needs 2^24 lines of 2^20 + 2 bytes, about 17.6 TB. In the PBM case 2097151
    // generations at zoom 1024 are 2147482624 pixel rows, just within the limit of 2147483647; one
    // generation more would be refused as a usage error and not reach the check of free space.
    const struct {
        const char* name;
        int width, zoom;
        std::int64_t generations;
        BitPictureFormat format;
    } cases[] = {
        {"big.txt", 1048576, 1, 16777216, BitPictureFormat::Text},
        {"big.pbm", 1048576, 1024, 2097151, BitPictureFormat::Pbm},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        const std::string file = folder.File(c.name);
        const Outcome run = Render("30 '" + file + "' --width " + std::to_string(c.width) + " --zoom " +
                                       std::to_string(c.zoom) + " --generations " + std::to_string(c.generations),
                                   folder, "ulimit -f 2048; exec ");
        EXPECT_EQ(run.exitCode, 1);
        const std::string needed = std::to_string(*BitPictureBytes(c.format, c.width, c.generations, c.zoom));
        // The free space differs from machine to machine, so the message is compared up to that
        // number here and after it below.
        EXPECT_TRUE(
            run.err.starts_with("brindle-render: cannot write " + file + ": it needs " + needed + " bytes, and "))
            << run.err;
        EXPECT_TRUE(run.err.ends_with(" are free there\n")) << run.err;
    }
    EXPECT_TRUE(folder.Names().empty());
}

// On a small disk: a text that cannot fit is refused before it is written,
// one that fits is written, a PNG that cannot fit fails whole. Mounting
// needs root, so the case is skipped without it.
TEST(RenderTest, OnASmallDiskTextsThatCannotFitAreRefused) {
    test::TempFolder folder;
    const std::string disk = folder.File("disk");
    std::filesystem::create_directory(disk);
    if (std::system(("mount -t tmpfs -o size=200k tmpfs '" + disk + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    struct Unmount {
        std::string disk;
        // Declared after the folder, so it is destroyed first: the disk is unmounted before the
        // folder that holds it is removed, even when the test leaves early.
        ~Unmount() { [[maybe_unused]] const int status = std::system(("umount '" + disk + "'").c_str()); }
    } unmount{disk};
    // The disk holds 204800 bytes. A text of 300 lines of 1002 bytes needs 300600 and is refused
    // beforehand; 100 lines need 100200 and fit. The PNG's 4 million random-looking cells are
    // about 500 kB of bits that hardly compress, and it fails during the write. The text that fits
    // comes last, so space a failed picture still held could make it fail.
    const struct {
        const char* name;
        const char* options;
        int exitCode;
        std::string err;
    } cases[] = {
        {"no-room.txt", "--width 1000 --generations 300", 1, "it needs 300600 bytes, and "},
        {"no-room.png", "--width 2000 --generations 2000 --start random --seed 1", 1, "the disk is full\n"},
        {"room.txt", "--width 1000 --generations 100", 0, ""},
    };
    for (const auto& c : cases) {
        const std::string file = disk + "/" + c.name;
        const Outcome run = Render("30 '" + file + "' " + c.options, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.err.starts_with("brindle-render: cannot write " + file + ": " + c.err)) << run.err;
        }
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk))
        names.push_back(entry.path().filename().string());
    // The failed PNG has left neither a partial picture nor a temporary file.
    EXPECT_EQ(names, std::vector<std::string>{"room.txt"});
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
    // This gives the peak of the largest child waited for so far in this test process, not of the
    // last one alone, so a heavier child of an earlier test would count too.
    getrusage(RUSAGE_CHILDREN, &usage);
    // Linux gives ru_maxrss in kB, so the bound is 40 MiB. The picture is 400 rows of 131072
    // bytes, and a program that held it whole would go over.
    EXPECT_LT(usage.ru_maxrss, 40 * 1024) << "kB";  // the picture alone would be 52 MB
}

}  // namespace
}  // namespace brindle
