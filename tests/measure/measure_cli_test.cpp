// brindle-measure: its command line, and what it writes against the plain
// model of the measures and of cycles.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/derrida.h"
#include "core/first_row.h"
#include "export/bit_picture.h"
#include "measure/options.h"
#include "tests/support/measures_model.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_series_model.h"

namespace brindle {
namespace {

// What one run of the program left: its exit code, or -1 if it did not exit by itself (a signal,
// say), and the full text of both output streams.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs the program through the shell with arguments, standard output and
// error in files of the folder unless `redirect` sends them elsewhere.
Outcome Measure(const std::string& arguments, const test::TempFolder& folder, const std::string& redirect = "") {
    // The shell applies redirections from left to right, so a later `>/dev/full` in redirect wins
    // over the file named here. That file has been created by then and is read back empty.
    const std::string out = folder.File("stdout");
    const std::string err = folder.File("stderr");
    const std::string command =
        "'" BRINDLE_MEASURE_PATH "' " + arguments + " >'" + out + "' 2>'" + err + "' " + redirect;
    // The arguments pass through the shell unescaped, so a case whose value contains spaces or is
    // empty must bring its own quotes.
    const int status = std::system(command.c_str());
    Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(out), test::ReadBytes(err)};
    // Both files go after each run, so that no later run can be credited with this one's text.
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return outcome;
}

// The complete standard error of a refused command line: the reason, then the hint, each on its
// own line.
std::string Usage(const std::string& message) {
    return "brindle-measure: " + message + "\nTry 'brindle-measure --help'.\n";
}

TEST(MeasureOptionsTest, DefaultsAndEveryOption) {
    // std::get throws if the parser returned a usage error or a request instead of options, so a
    // refused line fails the test here.
    const auto defaults = std::get<MeasureOptions>(ParseMeasureArguments({"30"}));
    EXPECT_EQ(defaults.rule, 30);
    EXPECT_EQ(defaults.width, 372);
    EXPECT_EQ(defaults.generations, 297);
    EXPECT_EQ(defaults.edges, Edges::Ring);
    EXPECT_EQ(defaults.firstRow.mode, FirstRow::Mode::SingleCell);
    EXPECT_EQ(defaults.flip, std::nullopt);
    EXPECT_FALSE(defaults.cycle);
    // A cycle search may need many more rows than a table shows, so --cycle raises the default
    // from 297 to 1000000.
    EXPECT_EQ(std::get<MeasureOptions>(ParseMeasureArguments({"--cycle", "30"})).generations, 1000000);

    // --flip=999 stands before --width=1000 and would be refused at the default width of 372, so
    // columns must be checked once every argument has been read. The line also mixes the `=` form
    // with separate values and puts RULE between options.
    const auto all = std::get<MeasureOptions>(
        ParseMeasureArguments({"--flip=999", "--width=1000", "110", "--generations", "16777216", "--edges", "open",
                               "--start", "random", "--density", "20", "--seed", "18446744073709551615"}));
    EXPECT_EQ(all.rule, 110);
    EXPECT_EQ(all.width, 1000);
    EXPECT_EQ(all.generations, 16777216);
    EXPECT_EQ(all.edges, Edges::Open);
    EXPECT_EQ(all.firstRow.mode, FirstRow::Mode::Random);
    EXPECT_EQ(all.firstRow.density, 20);
    EXPECT_EQ(all.firstRow.seed, UINT64_MAX);
    EXPECT_TRUE(all.seedGiven);
    EXPECT_EQ(all.flip, (FlipAt::Cell(999, 0)));
    EXPECT_FALSE(all.recipeComment);
    // 1099511627776 is 2^40, a count allowed here because of --cycle; a table stops at 2^24 =
    // 16777216. After `--` the remaining argument is taken as RULE.
    const auto cycle =
        std::get<MeasureOptions>(ParseMeasureArguments({"--cycle", "--generations", "1099511627776", "--", "90"}));
    EXPECT_TRUE(cycle.cycle);
    EXPECT_EQ(cycle.generations, std::int64_t{1} << 40);
    EXPECT_EQ(cycle.rule, 90);
    // The latest flip is the last generation a table can reach: a start at 2^40 and 2^24 rows end
    // at 2^40 + 2^24 - 1 = 1099528404991. It need not fall within the table asked for.
    const auto late = std::get<MeasureOptions>(ParseMeasureArguments(
        {"30", "--flip", "5@1099528404991", "--generation", "1099511627776", "--recipe-comment"}));
    EXPECT_EQ(late.flip, (FlipAt::Cell(5, 1099528404991)));
    EXPECT_EQ(late.generation, std::int64_t{1} << 40);
    EXPECT_TRUE(late.recipeComment);

    // Help is answered although RULE is absent, and a version request wins over a complete run.
    EXPECT_EQ(std::get<MeasureRequest>(ParseMeasureArguments({"-h"})), MeasureRequest::Help);
    EXPECT_EQ(std::get<MeasureRequest>(ParseMeasureArguments({"30", "--version"})), MeasureRequest::Version);
}

// --cycle reads a recipe as it reads its options: the same bound on the
// generations, the same default; the cycle is the run's own, so a
// recipe's flip is left aside and --flip refused.
TEST(MeasureOptionsTest, ACycleTakesTheRecipesGenerationsAsItTakesTheOptions) {
    // The --cycle option may come before or after the recipe, so the bound and the default cannot
    // be settled until both are known. The last case has no --cycle and sits exactly on the
    // table's bound of 2^24.
    const struct {
        std::vector<std::string> arguments;
        std::int64_t generations;
    } cases[] = {
        {{"--cycle", "--recipe", "rule=30 generations=1099511627776"}, std::int64_t{1} << 40},
        {{"--cycle", "30", "--generations", "1099511627776"}, std::int64_t{1} << 40},
        {{"--recipe", "rule=30 generations=50", "--cycle"}, 50},
        {{"--recipe", "rule=30 generations=50 flip=3@9", "--cycle"}, 50},
        {{"--recipe", "rule=30 width=6", "--cycle"}, 1000000},
        {{"--recipe", "rule=30 generations=16777216"}, 16777216},
    };
    for (const auto& c : cases) {
        const ParsedMeasure parsed = ParseMeasureArguments(c.arguments);
        // The message is evaluated only when the assertion fails, so reading the error alternative
        // does no harm when options were returned.
        ASSERT_TRUE(std::holds_alternative<MeasureOptions>(parsed)) << std::get<MeasureUsageError>(parsed).message;
        const auto& options = std::get<MeasureOptions>(parsed);
        EXPECT_EQ(options.generations, c.generations);
        EXPECT_EQ(options.flip, std::nullopt);
    }
}

TEST(MeasureOptionsTest, ADerridaPlotsDefaultsAndOptions) {
    const auto defaults = std::get<MeasureOptions>(ParseMeasureArguments({"30", "--derrida"}));
    // The plot's settings are present only with --derrida. Distances left at nullopt mean that
    // none were given, which is not the same as an empty list.
    ASSERT_TRUE(defaults.derrida);
    EXPECT_EQ(defaults.derrida->steps, 1);
    EXPECT_EQ(defaults.derrida->samples, 1000);
    EXPECT_EQ(defaults.derrida->distances, std::nullopt);
    EXPECT_FALSE(defaults.derrida->slopeOnly);
    EXPECT_FALSE(defaults.seedGiven);
    EXPECT_FALSE(std::get<MeasureOptions>(ParseMeasureArguments({"30"})).derrida);

    // Steps and samples sit on their upper bounds, 2^24 and 2^30. The distances keep their order
    // and their duplicates: 1 and 1.0 stay two entries, and each will be a line of the plot.
    const auto all = std::get<MeasureOptions>(
        ParseMeasureArguments({"--derrida", "110", "--steps=16777216", "--samples", "1073741824", "--width", "64",
                               "--edges", "open", "--seed", "42", "--distances", "0,1e-3,0.25,1,1.0"}));
    ASSERT_TRUE(all.derrida);
    EXPECT_EQ(all.rule, 110);
    EXPECT_EQ(all.derrida->steps, 16777216);
    EXPECT_EQ(all.derrida->samples, 1073741824);
    EXPECT_EQ(all.derrida->distances, (std::vector<double>{0, 0.001, 0.25, 1, 1}));
    EXPECT_EQ(all.width, 64);
    EXPECT_EQ(all.edges, Edges::Open);
    EXPECT_EQ(all.firstRow.seed, 42u);
    EXPECT_TRUE(all.seedGiven);
    // Zero steps are allowed, which compares the pairs before any rule is applied; samples, by
    // contrast, start at 1.
    const auto slope = std::get<MeasureOptions>(ParseMeasureArguments({"30", "--derrida", "--slope", "--steps", "0"}));
    EXPECT_TRUE(slope.derrida->slopeOnly);
    EXPECT_EQ(slope.derrida->steps, 0);
}

// Through the program: exit 2, the reason, the hint, and nothing written.
TEST(MeasureCliTest, BadInputIsRefusedWithItsReason) {
    // The numbers follow from the default width of 372: the last column is 371, while up to 372
    // random cells may be flipped. Each case appends the value it passed, in quotes.
    const std::string Flip371 =
        "--flip must be X, X,Y,... (columns from 0 to 371, each once) or random:D (D from 1 to 372), then @G for a "
        "generation G from 0 to 1099528404991, not ";
    // Ranges depend on the whole line, not on what stands before the option: --width 41 after
    // --flip 41 still limits columns to 40, and a trailing --cycle raises the bound on generations
    // to 2^40. The form 2^N is read as a power, so 2^41 is refused for its size; open edges allow
    // up to 2^62 = 4611686018427387904. Signs are refused even on zero, hence the -0 cases.
    const struct {
        const char* arguments;
        std::string message;
    } cases[] = {
        {"256", "RULE must be a whole number from 0 to 255, not '256'"},
        {"-1", "RULE must be a whole number from 0 to 255, not '-1'"},
        {"-0", "RULE must be a whole number from 0 to 255, not '-0'"},
        {"--recipe rule=1 --recipe rule=2", "--recipe is given twice"},
        {"", "RULE is needed"},
        {"30 31", "too many arguments"},
        {"30 --width 0", "--width must be a whole number from 1 to 1048576, not '0'"},
        {"30 --generations 16777217", "--generations must be a whole number from 1 to 16777216, not '16777217'"},
        {"30 --generations 1099511627776",
         "--generations must be a whole number from 1 to 16777216, not '1099511627776'"},
        {"30 --generations 1099511627777 --cycle",
         "--generations must be a whole number from 1 to 1099511627776, not '1099511627777'"},
        {"30 --flip 41 --width 41",
         "--flip must be X, X,Y,... (columns from 0 to 40, each once) or random:D (D from 1 to 41), then @G for a "
         "generation G from 0 to 1099528404991, not '41'"},
        {"30 --flip -1", Flip371 + "'-1'"},
        {"30 --flip x", Flip371 + "'x'"},
        {"30 --flip 5@", Flip371 + "'5@'"},
        {"30 --flip @5", Flip371 + "'@5'"},
        {"30 --flip 5@-0", Flip371 + "'5@-0'"},
        {"30 --flip 5@1099528404992", Flip371 + "'5@1099528404992'"},
        {"30 --recipe 'flip=50@3' --width 40",
         "the recipe's flip must be X, X,Y,... (columns from 0 to 39, each once) or random:D (D from 1 to 40), then @G "
         "for a generation G from 0 to 1099528404991, "
         "not '50@3'"},
        {"30 --generation -0", "--generation must be a whole number from 0 to 1099511627776, not '-0'"},
        {"30 --generation 1099511627777",
         "--generation must be a whole number from 0 to 1099511627776, not '1099511627777'"},
        {"--cycle --recipe 'rule=30 generations=1099511627777'",
         "recipe: 'generations' must be a whole number from 1 to 1099511627776, not '1099511627777'"},
        {"--recipe 'rule=30 generations=16777217'",
         "recipe: 'generations' must be a whole number from 1 to 16777216, not '16777217'"},
        {"30 --recipe-comment=yes", "--recipe-comment takes no value"},
        {"30 --edges wrap", "--edges must be ring, dead, live, mirror or open, not 'wrap'"},
        {"30 --start 01a", "--start must be single, random or a pattern of 0 and 1, not '01a'"},
        {"30 --density 20", "--density needs --start random"},
        {"30 --seed 7 --start 101", "--seed needs --start random"},
        {"30 --seed", "--seed needs a value"},
        {"30 --zoom 2", "unknown option --zoom"},
        {"30 --cycle=yes", "--cycle takes no value"},
        {"30 --cycle --edges open", "--cycle cannot be used with --edges open: an unbounded line need never repeat"},
        {"30 --flip 3 --cycle", "--cycle cannot be used with --flip: a cycle is sought in one run"},
        {"30 --summary=yes", "--summary takes no value"},
        {"30 --summary --cycle", "--summary cannot be used with --cycle"},
        {"30 --summary --flip 3@5", "--summary cannot be used with --flip: its measures are those of one run"},
        {"30 --summary --generations 1",
         "--summary needs 2 generations or more: the mutual information pairs each with the next"},
        {"--summary --recipe 'rule=30 generations=1'",
         "--summary needs 2 generations or more: the mutual information pairs each with the next"},
        {"30 --derrida --steps -1", "--steps must be a whole number from 0 to 16777216, not '-1'"},
        {"30 --derrida --steps 16777217", "--steps must be a whole number from 0 to 16777216, not '16777217'"},
        {"30 --derrida --samples 0", "--samples must be a whole number from 1 to 1073741824, not '0'"},
        {"30 --derrida --width 0", "--width must be a whole number from 1 to 1048576, not '0'"},
        {"30 --derrida --edges wrap", "--edges must be ring, dead, live, mirror or open, not 'wrap'"},
        {"30 --derrida --seed -1", "--seed must be a whole number from 0 to 18446744073709551615, not '-1'"},
        {"30 --derrida --distances 0.5,1.5",
         "--distances must be numbers from 0 to 1 separated by commas, not '0.5,1.5'"},
        {"30 --derrida --distances ''", "--distances must be numbers from 0 to 1 separated by commas, not ''"},
        {"30 --derrida --distances 0.5,,1",
         "--distances must be numbers from 0 to 1 separated by commas, not '0.5,,1'"},
        {"30 --derrida --distances 0.5,", "--distances must be numbers from 0 to 1 separated by commas, not '0.5,'"},
        {"30 --derrida --distances -0", "--distances must be numbers from 0 to 1 separated by commas, not '-0'"},
        {"30 --derrida --distances nan", "--distances must be numbers from 0 to 1 separated by commas, not 'nan'"},
        {"30 --derrida --distances '0.5 '",
         "--distances must be numbers from 0 to 1 separated by commas, not '0.5 '"},
        {"30 --steps 2", "--steps needs --derrida"},
        {"30 --samples 2", "--samples needs --derrida"},
        {"30 --distances 0.5", "--distances needs --derrida"},
        {"30 --slope", "--slope needs --derrida"},
        {"30 --derrida=yes", "--derrida takes no value"},
        {"30 --derrida --start random", "--start cannot be used with --derrida: it draws its own rows"},
        {"30 --derrida --density 20", "--density cannot be used with --derrida: it draws its own rows"},
        {"30 --derrida --generations 5", "--generations cannot be used with --derrida: it draws its own rows"},
        {"30 --derrida --generation 5", "--generation cannot be used with --derrida: it draws its own rows"},
        {"30 --derrida --flip 3", "--flip cannot be used with --derrida: it draws its own rows"},
        {"30 --derrida --cycle", "--cycle cannot be used with --derrida"},
        {"30 --derrida --recipe-comment", "--recipe-comment cannot be used with --derrida"},
        {"--derrida --recipe rule=30", "--recipe cannot be used with --derrida: it draws its own rows"},
        {"--derrida --recipe-from no-such.png", "--recipe-from cannot be used with --derrida: it draws its own rows"},
        {"30 --derrida --slope --distances 0.5",
         "--distances cannot be used with --slope, which writes the slope alone"},
        {"--derrida", "RULE is needed"},
        {"30 --derrida --summary", "--summary cannot be used with --derrida"},
        {"30 --generation 2^41", "--generation must be a whole number from 0 to 1099511627776, not '2^41'"},
        {"30 --generation 2^41 --edges mirror",
         "--generation must be a whole number from 0 to 1099511627776, not '2^41'"},
        {"30 --generation 2^63 --edges open",
         "--generation must be a whole number from 0 to 4611686018427387904, not '2^63'"},
        {"30 --whole-line --summary", "--whole-line cannot be used with --summary: its columns are the table's"},
        {"30 --derrida --whole-line", "--whole-line cannot be used with --derrida"},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = Measure(c.arguments, folder);
        EXPECT_EQ(run.exitCode, 2);
        // The whole text is compared, so a second complaint or a stray warning would fail the case
        // as well.
        EXPECT_EQ(run.err, Usage(c.message));
        EXPECT_EQ(run.out, "");
    }
}

// The six decimals in which the program prints its fractions. Expected and actual text can then be
// compared as strings, without a tolerance.
std::string Fixed6(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The CSV the model computes, a line for each generation from `from` on.
// With a flip (some columns), the other run is the run itself until
// generation flipAt, then steps on from its row with those columns flipped.
std::string ModelTable(int rule, const std::vector<std::uint8_t>& first, Edges edges, const std::vector<int>& flips,
                       int flipAt, int from, int generations) {
    // The model walks through each generation from 0, even for a table that starts far away, so it
    // is a check on the program's jumps. With from 25 and 20 generations it visits 0 to 44 and
    // writes 25 to 44.
    const bool flip = !flips.empty();
    test::MeasuresRun run(first, edges);
    std::optional<test::MeasuresRun> other;
    std::string table = flip ? "generation,live,density,entropy,difference\n" : "generation,live,density,entropy\n";
    for (int generation = 0; generation < from + generations; ++generation) {
        if (generation > 0) {
            run.Step(rule);
            if (other) other->Step(rule);
        }
        if (flip && generation == flipAt) {
            // Copied after this generation's step, so the flip changes the row of generation
            // flipAt itself. The whole run is copied, not just its visible row, and with it the
            // cells beyond the ends that open edges need.
            other = run;
            for (const int column : flips) other->FlipCell(column);
        }
        // Skipped only after stepping and flipping: a flip at generation 10 must still act in a
        // table that starts at 25.
        if (generation < from) continue;
        const test::ModelMeasures measures = test::MeasureModelRow(run);
        table += std::to_string(generation) + "," + std::to_string(measures.live) + "," + Fixed6(measures.density) +
                 "," + Fixed6(measures.entropy);
        // Until the flip the two runs are one, so the difference is 0 and not an empty field.
        if (flip) table += "," + std::to_string(other ? test::ModelDifferences(run.Row(), other->Row()) : 0);
        table += "\n";
    }
    return table;
}

// Open edges: rule 30's last row of 49 has a live cell right of it on the
// unbounded line, which must still be kept when the row is measured. A
// flip at generation G leaves no difference before G, and flips the row the
// run has then, the line beyond the ends included.
TEST(MeasureCliTest, TheTableIsThePlainModels) {
    // flip is a column, or the number of cells to draw when random is set; -1 leaves the flip out,
    // and with it the difference column. The widths 64, 65 and 130 lie on and just past multiples
    // of 64, and width 1 makes a cell its own neighbour on a ring.
    const struct {
        int rule, width, generations, flip, flipAt, from;
        std::string start;
        FirstRow first;
        std::vector<int> also = {};  // more columns the flip flips
        bool random = false;         // flip's random cells drawn from the seed
    } cases[] = {
        {30, 41, 49, -1, 0, 0, "", {}},
        {110, 65, 50, 0, 0, 0, "--start random --seed 5 --density 30", {FirstRow::Mode::Random, 30, 5, ""}},
        {73, 130, 50, 129, 0, 0, "--start 1101", {FirstRow::Mode::Pattern, 50, 0, "1101"}},
        {90, 1, 50, 0, 0, 0, "", {}},
        {45, 64, 50, 31, 0, 0, "--start random --seed 9", {FirstRow::Mode::Random, 50, 9, ""}},
        {110, 65, 50, 7, 20, 0, "--start random --seed 5", {FirstRow::Mode::Random, 50, 5, ""}},
        {30, 41, 30, 40, 10, 25, "", {}},  // flipped before the table starts
        {150, 64, 30, 0, 40, 25, "", {}},  // flipped within the table
        {30, 41, 20, 20, 60, 25, "", {}},  // flipped after the table ends
        // Far tables: the run and its flipped twin repeat long before, and
        // whole periods of the pair are skipped.
        {30, 17, 20, 5, 40, 20003, "", {}},
        {90, 12, 10, -1, 0, 12345, "--start 101", {FirstRow::Mode::Pattern, 50, 0, "101"}},
        {110, 23, 10, 3, 7, 30003, "--start random --seed 2", {FirstRow::Mode::Random, 50, 2, ""}},
        // Several cells, given in any order, near and far; cells drawn from
        // the run's seed.
        {110, 65, 50, 7, 20, 0, "--start random --seed 5", {FirstRow::Mode::Random, 50, 5, ""}, {64, 3}},
        {30, 17, 20, 5, 40, 20003, "", {}, {0, 16}},
        {110, 65, 40, 6, 10, 0, "--start random --seed 5", {FirstRow::Mode::Random, 50, 5, ""}, {}, true},
        {54, 40, 30, 3, 25, 10, "", {}, {}, true},
    };
    test::TempFolder folder;
    for (const Edges edges : AllEdges)
        for (const auto& c : cases) {
            std::string arguments = std::to_string(c.rule) + " --width " + std::to_string(c.width) + " --generations " +
                                    std::to_string(c.generations) + " --edges " + std::string(EdgesName(edges)) + " " +
                                    c.start;
            std::vector<int> flips;
            if (c.random) {
                arguments += " --flip random:" + std::to_string(c.flip) + "@" + std::to_string(c.flipAt);
                // The drawn columns are taken from the same function, rule for rule and seed for
                // seed, so what is compared here is the effect of the flip on the run and not the
                // draw.
                flips = FlipColumns(FlipAt{{}, c.flip, c.flipAt}, c.width, c.first);
            } else if (c.flip >= 0) {
                arguments += " --flip " + std::to_string(c.flip);
                for (const int column : c.also) arguments += "," + std::to_string(column);
                arguments += "@" + std::to_string(c.flipAt);
                // The order differs from the command line, where c.flip comes first. Flipping
                // distinct columns gives the same row in any order.
                flips = c.also;
                flips.push_back(c.flip);
            }
            if (c.from > 0) arguments += " --generation " + std::to_string(c.from);
            SCOPED_TRACE(arguments);
            const Outcome run = Measure(arguments, folder);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // A seed is reported only when the program had to draw one; the random starts here all
            // bring their own.
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(run.out, ModelTable(c.rule, FirstRowCells(c.first, c.width), edges, flips, c.flipAt, c.from,
                                          c.generations));
        }
}

// A far table whose flip falls inside the jump, long after the run
// repeats (found by hand, and by two plain runs): the flip made there
// leaves 15, 23 and 20 cells apart; skipped, it would leave none.
TEST(MeasureCliTest, AFlipInsideAFarJumpLeavesItsDifference) {
    test::TempFolder folder;
    const Outcome run =
        Measure("110 --width 37 --start random --seed 11 --generation 100000 --generations 3 --flip 3@50000", folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Written out as literals, so this check does not lean on the model. The density is the live
    // count over the width: 21 / 37 = 0.567568.
    EXPECT_EQ(run.out,
              "generation,live,density,entropy,difference\n100000,21,0.567568,2.864368,15\n"
              "100001,19,0.513514,2.816769,23\n100002,16,0.432432,2.824620,20\n");
}

// One cell of rule 90 at generation n has 2^popcount(n) live cells, the
// outermost n columns either side of it; the row itself, far from them, is
// dead. Other edges: the row is the whole line.
TEST(MeasureCliTest, TheWholeLineReachesGeneration2To62) {
    test::TempFolder folder;
    // The single cell starts in column 64 / 2 = 32, so at n = 2^62 the ends are 32 - n =
    // -4611686018427387872 and 32 + n = 4611686018427387936. One bit of n is set, which gives 2
    // live cells; n + 1 has two bits set, which gives 4 and moves both ends one column out.
    const Outcome far = Measure("90 --edges open --width 64 --generation 2^62 --generations 2 --whole-line", folder);
    ASSERT_EQ(far.exitCode, 0) << far.err;
    EXPECT_EQ(far.out,
              "generation,live,density,entropy,line_live,line_left,line_right\n"
              "4611686018427387904,0,0.000000,0.000000,2,-4611686018427387872,4611686018427387936\n"
              "4611686018427387905,0,0.000000,0.000000,4,-4611686018427387873,4611686018427387937\n");
    // On a ring the line columns repeat the row's own figures. Cells 3 and 5 are live; under rule
    // 90 column 4 sees two live neighbours and stays dead, so the next row has 2 and 6.
    const Outcome ring = Measure("90 --width 9 --start 000101000 --generations 2 --whole-line", folder);
    ASSERT_EQ(ring.exitCode, 0) << ring.err;
    EXPECT_EQ(ring.out,
              "generation,live,density,entropy,line_live,line_left,line_right\n"
              "0,2,0.222222,2.058814,2,3,5\n1,2,0.222222,1.974938,2,2,6\n");
    // Rule 0 kills every cell at the first step. A line without live cells is written as left 0
    // and right -1, an empty range whose length, right - left + 1, is 0.
    const Outcome none = Measure("0 --edges open --width 9 --generation 3 --generations 1 --whole-line", folder);
    EXPECT_EQ(none.out,
              "generation,live,density,entropy,line_live,line_left,line_right\n3,0,0.000000,0.000000,0,0,-1\n");
}

// Brute force keeps every row. The line is the same among ample
// generations and among exactly T+P+1 of them; among T+P there is none.
TEST(MeasureCliTest, CycleLinesAsBruteForce) {
    test::TempFolder folder;
    // Open edges are left out because --cycle refuses them: an unbounded line need never repeat.
    for (const Edges edges : {Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror})
        for (const int width : {1, 6, 17})
            for (const int rule : {30, 110}) {
                const std::string arguments = std::to_string(rule) + " --cycle --width " + std::to_string(width) +
                                              " --edges " + std::string(EdgesName(edges));
                SCOPED_TRACE(arguments);
                const auto first = FirstRowCells({}, width);
                // A row of 17 cells has 2^17 = 131072 states, so with these edges a repeat must
                // come well within the 1000000 generations allowed to the model.
                const auto cycle = test::ModelCycle(test::MeasuresRun(first, edges), rule, 1000000);
                ASSERT_TRUE(cycle);
                const auto [transient, period] = *cycle;
                const std::string line =
                    "transient " + std::to_string(transient) + " period " + std::to_string(period) + "\n";
                EXPECT_EQ(Measure(arguments, folder).out, line);
                // Generation T+P is the first to repeat an earlier row, that of T. Counting from
                // 0, it is row number T+P+1: with T = 2 and P = 3, row 5 equals row 2, so 6
                // generations show the cycle and 5 do not.
                const std::int64_t last = transient + period;
                EXPECT_EQ(Measure(arguments + " --generations " + std::to_string(last + 1), folder).out, line);
                const Outcome none = Measure(arguments + " --generations " + std::to_string(last), folder);
                // Finding no cycle within the limit is an answer, not an error, so the exit code
                // stays 0.
                EXPECT_EQ(none.exitCode, 0);
                EXPECT_EQ(none.out, "none within " + std::to_string(last) + " generations\n");
            }
}

// The model's rows of generations from .. from + generations - 1.
std::vector<std::vector<std::uint8_t>> ModelRows(int rule, const std::vector<std::uint8_t>& first, Edges edges,
                                                 int from, int generations) {
    // Steps from generation 0 as ModelTable does, so a late start is reached by plain stepping.
    // The rows before from are computed and dropped.
    test::MeasuresRun run(first, edges);
    std::vector<std::vector<std::uint8_t>> rows;
    for (int generation = 0; generation < from + generations; ++generation) {
        if (generation > 0) run.Step(rule);
        if (generation >= from) rows.push_back(run.Row());
    }
    return rows;
}

// --summary's lines are the model's figures to six decimals, over the
// generations the table would show; a recipe's flip is left aside.
TEST(MeasureCliTest, TheSummaryIsThePlainModels) {
    // Two generations, as in the rule 73 case, are the fewest the summary accepts: they give the
    // mutual information a single pair. The start at 30003 must agree with a model that steps all
    // the way there.
    const struct {
        int rule, width, generations, from;
        std::string start;
        FirstRow first;
    } cases[] = {
        {30, 41, 49, 0, "", {}},
        {110, 65, 50, 0, "--start random --seed 5 --density 30", {FirstRow::Mode::Random, 30, 5, ""}},
        {73, 130, 2, 0, "--start 1101", {FirstRow::Mode::Pattern, 50, 0, "1101"}},
        {204, 70, 30, 0, "--start random --seed 8", {FirstRow::Mode::Random, 50, 8, ""}},
        {90, 1, 50, 0, "", {}},
        {45, 64, 40, 25, "--start random --seed 9", {FirstRow::Mode::Random, 50, 9, ""}},
        {110, 23, 10, 30003, "--start random --seed 2", {FirstRow::Mode::Random, 50, 2, ""}},
    };
    test::TempFolder folder;
    for (const Edges edges : AllEdges)
        for (const auto& c : cases) {
            const std::string arguments = std::to_string(c.rule) + " --summary --width " + std::to_string(c.width) +
                                          " --generations " + std::to_string(c.generations) + " --generation " +
                                          std::to_string(c.from) + " --edges " + std::string(EdgesName(edges)) +
                                          " " + c.start;
            SCOPED_TRACE(arguments);
            const Outcome run = Measure(arguments, folder);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err, "");
            double entropy = -1, information = -1;
            char end = 0;
            // The trailing %c picks up the character after the second number. A result of 3
            // therefore proves that both numbers were read and that something follows them, which
            // the next check requires to be the line end.
            ASSERT_EQ(std::sscanf(run.out.c_str(), "cell_entropy %lf\nmutual_information %lf%c", &entropy,
                                  &information, &end),
                      3)
                << run.out;
            EXPECT_EQ(end, '\n');
            const test::ModelTimeSeries model = test::MeasureModelTimeSeries(
                ModelRows(c.rule, FirstRowCells(c.first, c.width), edges, c.from, c.generations), 1);
            // Printing the parsed numbers again must give back the same text. This pins the six
            // decimals and shows that nothing follows the second line, which sscanf alone would
            // let pass.
            EXPECT_EQ(run.out, "cell_entropy " + Fixed6(entropy) + "\nmutual_information " + Fixed6(information) + "\n");
            // Rounding to six decimals moves a value by up to 5e-7; the remaining 0.1e-7 leaves
            // room for floating-point differences between the program and the model.
            EXPECT_NEAR(entropy, model.entropy, 5.1e-7);
            EXPECT_NEAR(information, model.information, 5.1e-7);
            // Rule 204 keeps each cell as it is, so no cell varies over time and both figures are
            // exactly zero, without a minus sign.
            if (c.rule == 204) {
                EXPECT_EQ(run.out, "cell_entropy 0.000000\nmutual_information 0.000000\n");
            }
        }
    // The flip in the recipe changes nothing here, whereas --flip given as an option together with
    // --summary is refused.
    EXPECT_EQ(Measure("--recipe 'rule=30 width=41 flip=3@2' --summary", folder).out,
              Measure("30 --width 41 --summary", folder).out);
}

TEST(MeasureCliTest, AFreshSeedIsPrintedAndReproducesTheRun) {
    test::TempFolder folder;
    const Outcome first = Measure("30 --width 80 --generations 3 --start random", folder);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_TRUE(first.err.starts_with("brindle-measure: seed ")) << first.err;
    // The prefix "brindle-measure: seed " is 22 characters long; the 23 taken off the length are
    // the prefix and the final newline. Any further text on standard error would end up in the
    // seed and make the second run fail.
    const std::string seed = first.err.substr(22, first.err.size() - 23);
    const Outcome again = Measure("30 --width 80 --generations 3 --start random --seed " + seed, folder);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, first.out);
}

// Standard output that cannot take the text: a full disk, a closed
// descriptor. Exit 1 with the reason.
TEST(MeasureCliTest, OutputErrorsExitOne) {
    // Writing to /dev/full fails with "no space left", and `>&-` starts the program with standard
    // output closed. For the closed descriptor only the beginning of the message is fixed, since
    // the reason after it comes from the system.
    const struct {
        const char* arguments;
        const char* redirect;
        std::string err;
    } cases[] = {
        {"30", ">/dev/full", "brindle-measure: cannot write to standard output: the disk is full\n"},
        {"30 --width 64 --cycle", ">/dev/full", "brindle-measure: cannot write to standard output: the disk is full\n"},
        {"30 --summary", ">/dev/full", "brindle-measure: cannot write to standard output: the disk is full\n"},
        {"30 --width 1048576 --generations 100", ">/dev/full",
         "brindle-measure: cannot write to standard output: the disk is full\n"},
        {"30", ">&-", "brindle-measure: cannot write to standard output: "},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + " " + c.redirect);
        const Outcome run = Measure(c.arguments, folder, c.redirect);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
        // The first newline must also be the last character: one line of error, with no usage
        // hint, because the command line itself was fine.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
}

// The CSV of a Derrida plot: the header, then each point the core measures
// for the same pairs, to six places; --slope the coefficient alone.
TEST(MeasureCliTest, ADerridaPlotIsTheCoresPoints) {
    // The cells are the distances times the width, rounded to whole cells: 0.013 * 100 = 1.3 gives
    // 1, 0.505 * 100 = 50.5 gives 51, and 0.3 * 8 = 2.4 gives 2. An empty list stands for the
    // default distances. Pairs must repeat the values in the arguments, defaults included, or the
    // two sides measure different samples.
    const struct {
        std::string arguments;
        DerridaPairs pairs;
        std::vector<int> cells;
    } cases[] = {
        {"30 --derrida --width 100 --seed 5 --steps 2 --edges mirror --samples 50 --distances 0,0.013,0.5,0.505,1",
         {30, 100, Edges::Mirror, 2, 50, 5},
         {0, 1, 50, 51, 100}},
        {"110 --derrida --width 1000 --seed 9 --samples 20", {110, 1000, Edges::Ring, 1, 20, 9}, {}},
        {"54 --derrida --width 8 --seed 3 --edges open --steps 5 --samples 100 --distances 0.3,0.3,0",
         {54, 8, Edges::Open, 5, 100, 3},
         {2, 2, 0}},
        {"90 --derrida --width 12 --seed 1 --steps 0", {90, 12, Edges::Ring, 0, 1000, 1}, {}},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::vector<int> cells = c.cells.empty() ? DefaultDerridaCells(c.pairs.width) : c.cells;
        std::string expected = "distance,after\n";
        for (const int k : cells) {
            // Computed in this process while the plot comes from another. They agree to the last
            // digit only because the pairs are drawn from the seed and from nothing that varies
            // between runs.
            const DerridaPoint point = DerridaPointAt(c.pairs, k);
            expected += Fixed6(point.before) + "," + Fixed6(point.after) + "\n";
        }
        const Outcome plot = Measure(c.arguments, folder);
        ASSERT_EQ(plot.exitCode, 0) << plot.err;
        EXPECT_EQ(plot.err, "");
        EXPECT_EQ(plot.out, expected);
        // A header and one line per point. By default a width below 20 gets each count from 0 to
        // the width, so width 12 makes 13 points and 14 lines; wider rows get 21 points and 22
        // lines. Repeated distances are not merged.
        const long lines = c.cells.empty() ? (c.pairs.width < 20 ? c.pairs.width + 2 : 22) : 1 + c.cells.size();
        EXPECT_EQ(std::count(plot.out.begin(), plot.out.end(), '\n'), lines);

        std::string arguments = c.arguments;
        // --slope refuses --distances, so the option is cut off. This works because the cases put
        // it last; anything written after it would be lost too.
        if (const auto at = arguments.find(" --distances"); at != std::string::npos) arguments.resize(at);
        const Outcome slope = Measure(arguments + " --slope", folder);
        ASSERT_EQ(slope.exitCode, 0) << slope.err;
        EXPECT_EQ(slope.out, Fixed6(DerridaCoefficient(c.pairs).slope) + "\n");
    }
}

// Without --seed a fresh one is drawn, printed, and draws the same pairs
// again; the plot is written line by line, so a full disk is seen at once.
TEST(MeasureCliTest, ADerridaPlotsFreshSeedReproducesItAndAFullDiskIsAnError) {
    test::TempFolder folder;
    const Outcome first = Measure("30 --derrida --width 64 --samples 30", folder);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_TRUE(first.err.starts_with("brindle-measure: seed ")) << first.err;
    const std::string seed = first.err.substr(22, first.err.size() - 23);
    const Outcome again = Measure("30 --derrida --width 64 --samples 30 --seed " + seed, folder);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, first.out);
    // Guards against a seed that is read but not used: the reproduction above would also pass if
    // each run drew the same pairs.
    EXPECT_NE(Measure("30 --derrida --width 64 --samples 30 --seed 1", folder).out,
              Measure("30 --derrida --width 64 --samples 30 --seed 2", folder).out);

    // The plot and the single slope line must both notice the failed write. The seed is given so
    // that standard error holds nothing but the message.
    for (const char* arguments : {"30 --derrida --seed 1", "30 --derrida --seed 1 --slope"}) {
        SCOPED_TRACE(arguments);
        const Outcome full = Measure(arguments, folder, ">/dev/full");
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.err, "brindle-measure: cannot write to standard output: the disk is full\n");
    }
}

TEST(MeasureCliTest, HelpAndVersion) {
    test::TempFolder folder;
    const Outcome help = Measure("--help", folder);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: brindle-measure RULE")) << help.out;
    // RULE is present, yet no table is measured: the request for the version takes the place of
    // the run.
    const Outcome version = Measure("30 --version", folder);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("Brindle 1.")) << version.out;
    EXPECT_EQ(help.err + version.err, "");
}

// A recipe sets what its keys say and the options override it, whatever
// their order; generation=G starts the table at generation G, the lines
// those of the whole run from G on.
TEST(MeasureCliTest, ARecipeIsTheRunItDescribes) {
    test::TempFolder folder;
    const std::string recipe = "rule=110 width=80 edges=mirror start=random density=30 seed=9 generations=40";
    // The quotes hand the recipe to the program as one argument, though it contains spaces.
    const Outcome fromRecipe = Measure("--recipe '" + recipe + "'", folder);
    const Outcome fromOptions =
        Measure("110 --width 80 --edges mirror --start random --density 30 --seed 9 --generations 40", folder);
    ASSERT_EQ(fromRecipe.exitCode, 0) << fromRecipe.err;
    EXPECT_EQ(fromRecipe.out, fromOptions.out);
    // The rule comes before the recipe on the line and still wins over the recipe's 110; the other
    // keys stay in force.
    EXPECT_EQ(
        Measure("30 --width 80 --recipe '" + recipe + "'", folder).out,
        Measure("30 --width 80 --edges mirror --start random --density 30 --seed 9 --generations 40", folder).out);

    // Generations count from the start of the table: 15 from generation 25 are 25 to 39, which is
    // where the full run of 40 ends.
    const Outcome late = Measure("--recipe 'rule=30 start=single generation=25 generations=15'", folder);
    const Outcome whole = Measure("30 --generations 40", folder);
    ASSERT_EQ(late.exitCode, 0) << late.err;
    const std::string header = "generation,live,density,entropy\n";
    // Searching for the newline as well finds 25 only at the start of a line, not as a live count
    // further along. Adding 1 steps over that newline. If nothing were found, npos + 1 would wrap
    // to 0 and the comparison below would fail on the doubled header.
    const std::size_t from = [&] {
        std::size_t at = whole.out.find("\n25,");
        return at + 1;
    }();
    EXPECT_EQ(late.out, header + whole.out.substr(from));

    EXPECT_EQ(Measure("30 --generation 25 --generations 15", folder).out, late.out);

    const Outcome bad = Measure("--recipe 'rule=30 colour=red'", folder);
    // An unknown key is refused like a bad option, with exit code 2 and the usage hint, rather
    // than ignored.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err, Usage("recipe: unknown key 'colour'"));
}

// --recipe-comment first writes the run's complete recipe, the seed drawn
// and the flip included; that recipe measures the same run again. Without
// it the table starts with its header.
TEST(MeasureCliTest, TheRecipeCommentIsTheRunsRecipe) {
    test::TempFolder folder;
    const Outcome commented =
        Measure("110 --recipe-comment --start random --width 80 --generations 5 --flip 3@2 --edges mirror", folder);
    ASSERT_EQ(commented.exitCode, 0) << commented.err;
    ASSERT_TRUE(commented.err.starts_with("brindle-measure: seed ")) << commented.err;
    const std::string seed = commented.err.substr(22, commented.err.size() - 23);
    // The comment spells out values that were never given, such as density=50, generation=0 and
    // zoom=1, so the recipe does not depend on later defaults. The key order is fixed, because the
    // line is compared as text.
    const std::string recipe = "rule=110 width=80 edges=mirror start=random density=50 seed=" + seed +
                               " generation=0 generations=5 zoom=1 flip=3@2";
    const std::size_t lineEnd = commented.out.find('\n');
    EXPECT_EQ(commented.out.substr(0, lineEnd), "# " + recipe);
    const Outcome again = Measure("--recipe '" + recipe + "'", folder);
    // The seed is part of the recipe now, so none is drawn and none is reported.
    EXPECT_EQ(again.err, "");
    EXPECT_TRUE(again.out.starts_with("generation,live,density,entropy,difference\n")) << again.out;
    // Apart from the comment line, both outputs must be equal byte for byte, the difference column
    // of the flip included.
    EXPECT_EQ(commented.out.substr(lineEnd + 1), again.out);

    // With --cycle the comment shows the cycle's own default of 1000000 generations. A seed of 0
    // is written even though a single cell needs none, and no flip key appears when nothing is
    // flipped.
    const Outcome cycle = Measure("--recipe-comment --cycle 30 --width 6 --generation 3", folder);
    EXPECT_EQ(cycle.out.substr(0, cycle.out.find('\n')),
              "# rule=30 width=6 edges=ring start=single density=50 seed=0 generation=3 generations=1000000 zoom=1");
}

// --recipe-from takes the recipe a picture carries as --recipe takes it.
TEST(MeasureCliTest, APicturesRecipeIsMeasured) {
    test::TempFolder folder;
    const std::string recipe = "rule=110 width=80 edges=mirror start=random density=30 seed=9 generations=40 flip=3@2";
    const std::string picture = folder.File("run.png");
    std::FILE* file = std::fopen(picture.c_str(), "wb");
    int cause = 0;
    BitPictureExtras extras;
    extras.recipe = recipe;
    auto writer = StartBitPicture(BitPictureFormat::Png, file, 80, 1, 1, cause, extras);
    ASSERT_TRUE(writer);
    // Eighty cells need two 64-bit words. The row is blank and does not match the run in the
    // recipe, so equal tables below show that the recipe is what gets measured, not the pixels.
    EXPECT_EQ(writer->WriteRow(std::vector<std::uint64_t>(2)), 0);
    EXPECT_EQ(writer->Finish(), 0);
    // The stream was opened here and is closed here, after Finish. Until then part of the picture
    // may still sit in the buffer, where the program cannot see it.
    std::fclose(file);
    const Outcome fromPicture = Measure("--recipe-from '" + picture + "'", folder);
    ASSERT_EQ(fromPicture.exitCode, 0) << fromPicture.err;
    EXPECT_EQ(fromPicture.out, Measure("--recipe '" + recipe + "'", folder).out);
    // Options override a picture's recipe as they do a written one; its flip in column 3 still
    // fits the new width of 90.
    EXPECT_EQ(Measure("--recipe-from '" + picture + "' --width 90", folder).out,
              Measure("--recipe '" + recipe + "' --width 90", folder).out);
}

}  // namespace
}  // namespace brindle

namespace brindle {
namespace {

// On many threads the table is byte for byte the one thread's: rules with
// and without a live background, every edges the bands can step, rows of
// several bands and of one, widths not a multiple of 64 and smaller than
// the threads, tables that end within a block, and one that starts past
// generation 0.
TEST(MeasureThreadsTest, TheTableIsByteForByteTheOneThreads) {
    // The widths 16385 and 4161 are one more than a multiple of 64, so their last word holds a
    // single cell, and width 3 gives fewer cells than the 8 threads used below. The seed is fixed
    // so that all runs of a case start from the same row.
    const struct {
        int rule;
        const char* edges;
        int width;
        int generations;
        std::string more;
    } cases[] = {
        {30, "ring", 20031, 300, ""},     {110, "dead", 33000, 150, ""}, {1, "live", 24577, 130, ""},
        {105, "mirror", 16385, 200, ""},  {90, "ring", 16385, 1100, ""},
        {30, "ring", 1000, 300, ""},      {110, "dead", 4161, 1000, ""}, {90, "live", 777, 500, ""},
        {0, "mirror", 2000, 333, ""},     {255, "ring", 130, 200, ""},   {1, "dead", 65, 129, ""},
        {105, "mirror", 5000, 700, ""},   {105, "live", 3, 50, ""},      {110, "ring", 100, 50, ""},
        {30, "ring", 9999, 200, "--generation 77 --recipe-comment"},
    };
    test::TempFolder folder;
    for (const auto& c : cases) {
        const std::string run = std::to_string(c.rule) + " --width " + std::to_string(c.width) + " --generations " +
                                std::to_string(c.generations) + " --edges " + c.edges +
                                " --start random --seed 11 " + c.more;
        SCOPED_TRACE(run);
        // The run on one thread is the reference. This test checks agreement between thread
        // counts, while the figures themselves are compared with the model in the table test.
        const Outcome one = Measure(run + " --threads 1", folder);
        ASSERT_EQ(one.exitCode, 0) << one.err;
        for (const int threads : {3, 8}) {
            const Outcome many = Measure(run + " --threads " + std::to_string(threads), folder);
            ASSERT_EQ(many.exitCode, 0) << many.err;
            // Stops at the first difference, since the tables may be long and more thread counts
            // would add little.
            ASSERT_EQ(many.out, one.out) << threads << " threads";
        }
    }
}

TEST(MeasureThreadsTest, BadThreadCountsAreRefused) {
    // The values lie just outside both bounds, are no whole numbers, are empty, or are too large
    // for 64 bits. The last must be refused as out of range and not wrap round to a small count.
    // They go to the parser directly, so the empty one needs no shell quoting.
    for (const std::string value : {"0", "-1", "257", "x", "1.5", "", "99999999999999999999"}) {
        const ParsedMeasure parsed = ParseMeasureArguments({"30", "--threads", value});
        ASSERT_TRUE(std::holds_alternative<MeasureUsageError>(parsed)) << value;
        EXPECT_EQ(std::get<MeasureUsageError>(parsed).message,
                  "--threads must be a whole number from 1 to 256, not '" + value + "'");
    }
    EXPECT_EQ(std::get<MeasureOptions>(ParseMeasureArguments({"30", "--threads", "7"})).threads, 7);
    // Taken, and left aside, by what is not a table.
    EXPECT_EQ(std::get<MeasureOptions>(ParseMeasureArguments({"30", "--derrida", "--threads", "7"})).threads, 7);
}

}  // namespace
}  // namespace brindle
