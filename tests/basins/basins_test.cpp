// brindle-basins: its command line, what it writes, and how it ends.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "basins/basin_report.h"
#include "basins/options.h"
#include "core/attractor_jumps.h"
#include "tests/support/png_reader.h"
#include "tests/support/resident_peak.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

TEST(BasinsArgumentsTest, RefusesWhatCannotBeRunWithItsReason) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{}, "RULE is needed"},
        {{"30"}, "--width, --predecessors or --basin-of is needed"},
        {{"256", "--width", "8"}, "RULE must be a whole number from 0 to 255, not '256'"},
        {{"30", "--width", "33"}, "--width must be a whole number from 1 to 32, not '33'"},
        {{"30", "--width", "8", "--edges", "open"},
         "open edges have no end to their rows: use ring, dead, live or mirror"},
        {{"30", "--width", "8", "--edges", "wrap"}, "--edges must be ring, dead, live or mirror, not 'wrap'"},
        {{"30", "--predecessors", "01x"}, "--predecessors must be a row of 0 and 1, not '01x'"},
        {{"30", "--predecessors", "01", "--width", "2"},
         "--predecessors takes its width from PATTERN: leave out --width"},
        {{"30", "--predecessors", "01", "--csv"}, "--csv is for the basin field, not --predecessors"},
        {{"30", "--width", "8", "--limit", "3"}, "--limit is for --predecessors"},
        {{"30", "a.png", "b.png", "--width", "8"}, "too many arguments"},
        {{"30", "--width", "8", "basins.jpg"}, "OUTPUT must end in .svg or .png, not 'basins.jpg'"},
        {{"30", "--width", "8", "png"}, "OUTPUT must end in .svg or .png, not 'png'"},
        {{"30", "--width", "8", "--csv", "a.svg"}, "--csv writes to standard output: leave out OUTPUT"},
        {{"30", "--predecessors", "01", "a.svg"}, "--predecessors writes to standard output: leave out OUTPUT"},
        {{"30", "--width", "8", "--recipe-from", "a.png"}, "unknown option --recipe-from"},
        {{"30", "--predecessors", "01", "--stats"}, "--stats is for the basin field, not --predecessors"},
        {{"30", "--width", "8", "--stats", "a.svg"}, "--stats writes to standard output: leave out OUTPUT"},
        {{"30", "--width", "8", "--jumps", "--stats"}, "--jumps and --stats cannot be used together"},
        {{"30", "--predecessors", "01", "--jumps"}, "--jumps is for the basin field, not --predecessors"},
        {{"30", "--basin-of", "01", "--width", "2"}, "--basin-of takes its width from ROW: leave out --width"},
        {{"30", "--basin-of", "01", "--predecessors", "01"}, "--basin-of and --predecessors cannot be used together"},
        {{"30", "--basin-of", "01", "--stats"}, "--stats is not for --basin-of"},
        {{"30", "--basin-of", "01", "a.png"}, "--basin-of writes to standard output: leave out OUTPUT"},
        {{"30", "--width", "8", "--threads", "0"}, "--threads must be a whole number from 1 to 256, not '0'"},
        {{"30", "--width", "8", "--threads", "-2"}, "--threads must be a whole number from 1 to 256, not '-2'"},
        {{"30", "--width", "8", "--threads", "257"}, "--threads must be a whole number from 1 to 256, not '257'"},
        {{"30", "--width", "8", "--threads", "2x"}, "--threads must be a whole number from 1 to 256, not '2x'"},
        {{"30", "--width", "8", "--threads", ""}, "--threads must be a whole number from 1 to 256, not ''"},
        {{"30", "--predecessors", "01", "--threads", "2"}, "--threads is for the basin field, not --predecessors"},
        {{"30", "--width", "8", "--jumps", "--threads", "2"}, "--threads is not for --jumps"},
        {{"30", "--basin-of", std::string(65, '1')},
         "--basin-of must be a row of 1 to 64 cells of 0 and 1, not '" + std::string(65, '1') + "'"},
    };
    for (const auto& [arguments, message] : cases) {
        const ParsedBasins parsed = ParseBasinsArguments(arguments);
        ASSERT_TRUE(std::holds_alternative<BasinsUsageError>(parsed)) << message;
        EXPECT_EQ(std::get<BasinsUsageError>(parsed).message, message);
    }
    const auto options = std::get<BasinsOptions>(ParseBasinsArguments({"90", "--predecessors=0110", "--limit", "0"}));
    EXPECT_EQ(options.rule, 90);
    EXPECT_EQ(options.row, (CellRow{0, 1, 1, 0}));
    EXPECT_EQ(options.limit, 0u);
    EXPECT_EQ(options.threads, 0);  // every core
    for (const auto& [given, threads] : {std::pair{"1", 1}, std::pair{"15", 15}, std::pair{"256", 256}}) {
        const auto parsed = ParseBasinsArguments({"90", "--width", "8", "--stats", "--threads", given});
        ASSERT_TRUE(std::holds_alternative<BasinsOptions>(parsed)) << given;
        EXPECT_EQ(std::get<BasinsOptions>(parsed).threads, threads);
    }
    const auto drawn = std::get<BasinsOptions>(ParseBasinsArguments({"90", "--width", "8", "Field.SVG"}));
    EXPECT_EQ(drawn.output, "Field.SVG");
    EXPECT_TRUE(drawn.svg);
}

std::string Written(const std::function<void(std::FILE*)>& write) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Under the identity, the ring of 3 cells has 8 basins of one row: the two
// uniform rows and two classes of three rotations.
TEST(BasinReportTest, TableGroupsRotationsAndCsvListsEveryBasin) {
    const BasinField field = ComputeBasinField(204, 3, Edges::Ring);
    EXPECT_EQ(Written([&](std::FILE* out) { WriteBasinTable(out, field); }),
              "Rule 204 on a ring of 3 cells: 8 rows in 8 basins.\n"
              "Basins that are rotations of each other share a line.\n"
              "\n"
              "basins  period  size  height  gardens  attractor\n"
              "     1       1     1       0        0  000\n"
              "     3       1     1       0        0  100\n"
              "     3       1     1       0        0  110\n"
              "     1       1     1       0        0  111\n"
              "\n"
              "Total: 8 basins, 8 rows on attractors, 0 Gardens of Eden, largest height 0.\n");
    const std::string csv = Written([&](std::FILE* out) { WriteBasinCsv(out, ComputeBasinField(0, 3, Edges::Dead)); });
    EXPECT_EQ(csv, "period,size,height,gardens\n1,8,1,7\n");
    std::string identity = "period,size,height,gardens\n";
    for (int i = 0; i < 8; ++i) identity += "1,1,0,0\n";
    EXPECT_EQ(Written([&](std::FILE* out) { WriteBasinCsv(out, field); }), identity);
}

// Every row its own basin: the table and the CSV are written line by line,
// in no more than a stream's buffer beside the field.
TEST(BasinReportTest, TableAndCsvTakeNoMemoryOfTheirOwn) {
    const BasinField field = ComputeBasinField(204, 18, Edges::Dead);
    std::FILE* out = std::fopen("/dev/null", "w");
    ASSERT_NE(out, nullptr);
    for (const auto write : {WriteBasinTable, WriteBasinCsv}) {
        const auto peak = test::ResidentPeakOf([&] { write(out, field); });
        if (!peak) GTEST_SKIP() << "no resident peak to read here";
        EXPECT_LT(*peak, std::uint64_t{1} << 20);
    }
    std::fclose(out);
}

// Rule 0 sends the 8 rows of 3 cells between dead cells to the dead row:
// one basin, a tree of all 8 rows at its one cycle row, 7 Gardens of Eden
// of height 1.
TEST(BasinReportTest, StatsTableRoundsAndCsvIsExact) {
    const BasinStats stats = ComputeBasinStats(0, 3, Edges::Dead);
    EXPECT_EQ(Written([&](std::FILE* out) { WriteBasinStatsTable(out, stats); }),
              "Rule 0 on a row of 3 cells between dead cells: 8 rows in 1 basin.\n"
              "\n"
              "basins  period  size  share  garden share  most predecessors  trees  largest tree  mean height  height  "
              "attractor\n"
              "     1       1     8      1         0.875                  8      1             8        0.875       1  "
              "000\n"
              "\n"
              "Total: 1 basin, 1 row on attractors, 7 Gardens of Eden, largest height 1.\n");
    EXPECT_EQ(Written([&](std::FILE* out) { WriteBasinStatsCsv(out, stats); }),
              std::string(BasinStatsCsvHeader) + "\n1,1,8,1,0.875,8,1,8,0.875,1,000\n");
    // Rule 110 on a ring of 12: a third of the rows of the largest kind
    // (831 rows) in decimals that read back as the same doubles.
    const std::string csv =
        Written([](std::FILE* out) { WriteBasinStatsCsv(out, ComputeBasinStats(110, 12, Edges::Ring)); });
    EXPECT_NE(csv.find("\n4,9,831,0.8115234375,0.48375451263537905,13,6,263,17.906137184115522,35,111001100000\n"),
              std::string::npos)
        << csv;
}

// Rule 0 on 3 cells between dead cells: every flip of the dead row drains
// back to it. The identity on a ring of 2 (kinds 00, 10 and 11, in the
// order of their attractors as numbers, cell x in bit x): the dead row's
// flips go to the kind of 10 and 01, whose flips go to the dead and the
// live row.
TEST(BasinReportTest, JumpsAreALineAPairOfKindsAFlipJoins) {
    AttractorJumps dead(0, 3, Edges::Dead);
    EXPECT_EQ(Written([&](std::FILE* out) { WriteAttractorJumpsCsv(out, dead); }),
              "from,to,flips,fraction\n000,000,3,1\n");
    AttractorJumps identity(204, 2, Edges::Ring);
    EXPECT_EQ(Written([&](std::FILE* out) { WriteAttractorJumpsCsv(out, identity); }),
              "from,to,flips,fraction\n"
              "00,10,2,1\n"
              "10,00,1,0.5\n10,11,1,0.5\n"
              "11,10,2,1\n");
}

TEST(BasinReportTest, PredecessorsCountedThenListedToTheLimit) {
    EXPECT_EQ(Written([](std::FILE* out) { WritePredecessors(out, Predecessors(0, CellRow(3, 0), Edges::Ring), 2); }),
              "predecessors 8\n000\n001\n");
    EXPECT_EQ(Written([](std::FILE* out) { WritePredecessors(out, Predecessors(0, CellRow{1}, Edges::Ring), 2); }),
              "Garden of Eden\n");
}

// FNV-1a, 64 bits.
std::uint64_t Fingerprint(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    return hash;
}

// The table and the statistics' CSV, byte for byte, as brindle-basins wrote
// them when each row was labelled by a walk of its own and the statistics
// came from the state space: chaotic, complex, additive rules, shifts and
// the identity on every edge.
TEST(BasinReportTest, TablesAndStatisticsAreWhatTheyWereByteForByte) {
    const struct {
        int rule;
        int width;
        Edges edges;
        std::uint64_t table, stats;
    } cases[] = {
        {30, 24, Edges::Ring, 0x2cc1647c977052b6, 0x7a0cfe4fe0b89c19},
        {110, 24, Edges::Ring, 0xaf786b1e263aca92, 0xe1a7ba6987086474},
        {54, 22, Edges::Ring, 0xc531626cc42545ee, 0x0021d1988aa9b2f0},
        {45, 23, Edges::Ring, 0xa1496f54b4ccc1fd, 0x1bec928172719472},
        {90, 22, Edges::Ring, 0x5d5fe478575f9b47, 0x9aa7dd6db479ce32},
        {204, 20, Edges::Ring, 0xbfa77db6e3519872, 0xe76a1a8bf5ae5082},
        {170, 22, Edges::Ring, 0xe6bb97a6830057f1, 0x036a8949d138848d},
        {62, 21, Edges::Ring, 0xd285b6e9ab5e2209, 0x0ba2802875c6866e},
        {73, 22, Edges::Ring, 0xb277341ae1baaccd, 0x06b06d76340a06bd},
        {26, 21, Edges::Ring, 0x95957b2318781d83, 0x5df0e02abe9a7db6},
        {30, 20, Edges::Dead, 0xf1ed0bac75b43c23, 0xb0ca82a9fed6338f},
        {110, 21, Edges::Dead, 0x8ebdbd8e5b60e400, 0x90886e7076dc440a},
        {54, 20, Edges::Dead, 0x75db3a98cb61bfa5, 0x8aab6edc83a80f4f},
        {204, 16, Edges::Dead, 0x002081b025ba1ed3, 0x0e2e700f062d13fb},
        {30, 20, Edges::Live, 0x674eefc80702e8ff, 0xf94c2c26d76565cc},
        {57, 19, Edges::Live, 0xdfac616a7af98dad, 0x22d4e39224879579},
        {30, 20, Edges::Mirror, 0x3ff8f40bafc5a71b, 0xaf770d8777a896f1},
        {110, 19, Edges::Mirror, 0x14ed56fa0c8a8712, 0xc812bf87a7c98afe},
    };
    for (const auto& [rule, width, edges, table, stats] : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << rule << " width " << width << " " << EdgesName(edges));
        EXPECT_EQ(
            Fingerprint(Written([&](std::FILE* out) { WriteBasinTable(out, ComputeBasinField(rule, width, edges)); })),
            table);
        EXPECT_EQ(Fingerprint(
                      Written([&](std::FILE* out) { WriteBasinStatsCsv(out, ComputeBasinStats(rule, width, edges)); })),
                  stats);
    }
}

int ExitCodeOf(const std::string& arguments) {
    const int status = std::system(("'" BRINDLE_BASINS_PATH "' " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(BasinsProgramTest, ExitsZeroOnSuccessTwoOnUsageOneOnAFailedWrite) {
    EXPECT_EQ(ExitCodeOf("110 --width 12"), 0);
    EXPECT_EQ(ExitCodeOf("--version"), 0);
    EXPECT_EQ(ExitCodeOf("110 --width 0"), 2);
    const int status = std::system("'" BRINDLE_BASINS_PATH "' 110 --width 12 >/dev/full 2>/dev/null");
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// What it writes on standard error, and its exit code.
std::pair<std::string, int> ErrorsOf(const std::string& arguments) {
    std::FILE* pipe = popen(("'" BRINDLE_BASINS_PATH "' " + arguments + " 2>&1 >/dev/null").c_str(), "r");
    std::string errors;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) errors.append(buffer, n);
    const int status = pclose(pipe);
    return {errors, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Every row of 32 cells its own basin would take far more memory than any
// machine here has: the table and the CSV are refused before any work.
TEST(BasinsProgramTest, RefusesAFieldThatWouldNotFitWithItsFigure) {
    const std::string needed = "need up to " + std::to_string(BasinFieldBytes(32, Edges::Dead)) + " bytes of memory";
    for (const std::string format : {"", " --csv"}) {
        const auto [errors, code] = ErrorsOf("204 --width 32 --edges dead" + format);
        EXPECT_EQ(code, 1) << format;
        EXPECT_EQ(errors.rfind("brindle-basins: the basins of 32 cells " + needed, 0), 0u) << errors;
        EXPECT_NE(errors.find(" MB) are available\n"), std::string::npos) << errors;
    }
}

// The statistics reach the field's 32 cells; every row of 32 between dead
// cells its own basin would not fit, and is refused with the figure.
TEST(BasinsProgramTest, RefusesStatsBeyondTheirWidthOrMemoryWithTheFigure) {
    const auto [wide, wideCode] = ErrorsOf("110 --width 33 --stats");
    EXPECT_EQ(wideCode, 2);
    EXPECT_EQ(wide.rfind("brindle-basins: --width must be a whole number from 1 to 32, not '33'\n", 0), 0u) << wide;
    for (const int width : {31, 32}) {
        const std::string needed =
            "takes up to " + std::to_string(BasinStatsBytes(width, Edges::Dead)) + " bytes of memory";
        const auto [errors, code] = ErrorsOf("204 --width " + std::to_string(width) + " --edges dead --stats --csv");
        EXPECT_EQ(code, 1);
        EXPECT_EQ(
            errors.rfind("brindle-basins: the basin statistics of " + std::to_string(width) + " cells " + needed, 0),
            0u)
            << errors;
    }
}

// What it writes on standard output.
std::string OutputOf(const std::string& arguments) {
    std::FILE* pipe = popen(("'" BRINDLE_BASINS_PATH "' " + arguments + " 2>/dev/null").c_str(), "r");
    std::string output;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Rule 110's two live cells on a ring of 12, column 0 first, reach the
// largest kind's cycle (the table's first line) after 5 steps; wider than
// a field, only the cycle is known, and said to be.
TEST(BasinsProgramTest, BasinOfARowGivesItsCycleAndWhileTheFieldFitsItsBasin) {
    EXPECT_EQ(OutputOf("110 --basin-of 110000000000"),
              "period 9\ntransient 5\nattractor 111001100000\nsize 831\nheight 35\n");
    EXPECT_EQ(OutputOf("110 --basin-of 011000000000"), OutputOf("110 --basin-of 001100000000"));
    EXPECT_EQ(OutputOf("110 --basin-of 110000000000 --edges dead"),
              "period 1\ntransient 0\nattractor 110000000000\nsize 2\nheight 1\n");
    const std::string row = "1100000000001100000000001100000000001100000000001";
    EXPECT_EQ(OutputOf("110 --basin-of " + row),
              "period 1470\ntransient 266\nattractor 1001100010011011111000100110111110001001101100000\n");
    const auto [errors, code] = ErrorsOf("110 --basin-of " + row);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(errors,
              "brindle-basins: the basin's size and height are not known: the width must be 1 to 32 cells for "
              "basins\n");
}

TEST(BasinsProgramTest, DrawsTheFieldToSvgOrPngWholeOrNotAtAll) {
    const test::TempFolder folder;
    const std::string png = folder.Path() + "/field.png", svg = folder.Path() + "/field.svg";
    EXPECT_EQ(ExitCodeOf("110 --width 10 '" + png + "'"), 0);
    EXPECT_EQ(ExitCodeOf("54 --width 20 --edges dead '" + svg + "'"), 0);
    const auto picture = test::ReadPng(png);
    ASSERT_TRUE(picture.has_value());
    EXPECT_GT(picture->width, 100u);
    const std::string text = test::ReadBytes(svg);
    EXPECT_EQ(text.rfind("</svg>\n"), text.size() - 7);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"field.png", "field.svg"}));  // no temporary left
    EXPECT_EQ(ExitCodeOf("110 --width 10 '" + folder.Path() + "/missing/field.png'"), 1);
    std::filesystem::create_directory(folder.File("folder.svg"));
    EXPECT_EQ(ExitCodeOf("110 --width 10 '" + folder.File("folder.svg") + "'"), 1);
}

// With --jumps and a picture's name, the jump graph is drawn: a node a kind
// and an arrow a pair of kinds that a flip joins (rule 110 on 8 cells joins
// kinds in both ways), as SVG or PNG.
TEST(BasinsProgramTest, DrawsTheJumpGraphToSvgOrPng) {
    const test::TempFolder folder;
    const std::string png = folder.Path() + "/jumps.png", svg = folder.Path() + "/jumps.svg";
    EXPECT_EQ(ExitCodeOf("110 --width 8 --jumps '" + svg + "'"), 0);
    EXPECT_EQ(ExitCodeOf("110 --width 8 --jumps '" + png + "'"), 0);
    const std::string text = test::ReadBytes(svg);
    EXPECT_NE(text.find("<desc>Attractor jumps of rule 110, 8 cells, edges ring</desc>"), std::string::npos);
    AttractorJumps jumps(110, 8, Edges::Ring);
    std::size_t arrows = 0;
    for (std::size_t from = 0; from < jumps.Field().kinds.size(); ++from)
        for (const Jump& jump : jumps.From(from)) arrows += jump.to != from;
    std::size_t polygons = 0;
    for (std::size_t at = text.find("<polygon"); at != std::string::npos; at = text.find("<polygon", at + 1))
        ++polygons;
    EXPECT_EQ(polygons, arrows);
    EXPECT_GT(arrows, 0u);
    const auto picture = test::ReadPng(png);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 640u);
}

}  // namespace
}  // namespace brindle
