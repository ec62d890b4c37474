// brindle-render and recipes: --recipe beside the other options, the
// generation a picture starts at, and the recipe a PNG carries.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "core/first_row.h"
#include "export/bit_picture.h"
#include "render/options.h"
#include "resources/dialog_templates.h"
#include "session/session.h"
#include "tests/render/run_render.h"
#include "tests/support/png_reader.h"
#include "tests/support/temp_folder.h"

namespace brindle {
namespace {

using test::Outcome;
using test::Quoted;
using test::Render;

// The recipe line of what the arguments draw, or the usage error's message.
std::string Drawn(const std::vector<std::string>& arguments) {
    // Only the parser runs here, so a case needs no program start and no picture file. A refusal
    // gets the prefix "error: ", which no recipe line can match, since the lines expected here
    // begin with "rule=".
    const ParsedRender parsed = ParseRenderArguments(arguments);
    if (const auto* error = std::get_if<RenderUsageError>(&parsed)) return "error: " + error->message;
    return FormatRecipe(RecipeOf(std::get<RenderOptions>(parsed)));
}

// Each case compares the complete line, so keys that nobody gave are checked at their defaults
// too: "start=0110 rule=54" comes back with width=372, density=50 and generations=297. Precedence
// goes by kind and not by position: --width 80 placed before a recipe with width=50 still gives
// 80, while the zoom=3 of that recipe, which no option touches, stays. An option replaces its own
// key alone, so --start single leaves the seed=3 of a random recipe in the line.
TEST(RenderRecipeOptionsTest, TheRecipeSetsItsKeysAndEverythingElseOverridesThem) {
    const struct {
        std::vector<std::string> arguments;
        const char* drawn;
    } cases[] = {
        {{"--recipe", "rule=110 width=50 edges=open start=random density=20 seed=9 generation=7 generations=20 zoom=2",
          "x.png"},
         "rule=110 width=50 edges=open start=random density=20 seed=9 generation=7 generations=20 zoom=2"},
        {{"x.png", "--recipe=start=0110 rule=54"},
         "rule=54 width=372 edges=ring start=0110 density=50 seed=0 generation=0 generations=297 zoom=1"},
        // Options and RULE win whatever their place.
        {{"--width", "80", "--recipe", "rule=110 width=50 zoom=3", "x.png"},
         "rule=110 width=80 edges=ring start=single density=50 seed=0 generation=0 generations=297 zoom=3"},
        {{"30", "x.png", "--recipe", "rule=110 width=50"},
         "rule=30 width=50 edges=ring start=single density=50 seed=0 generation=0 generations=297 zoom=1"},
        {{"--start", "single", "--recipe", "rule=90 start=random seed=3", "x.txt"},
         "rule=90 width=372 edges=ring start=single density=50 seed=3 generation=0 generations=297 zoom=1"},
        {{"--recipe", "rule=90 start=random seed=3 density=10", "--seed", "4", "--generation=12", "x.txt"},
         "rule=90 width=372 edges=ring start=random density=10 seed=4 generation=12 generations=297 zoom=1"},
        // A window's recipe: its wrap and flip are carried on, the flip not drawn.
        {{"--recipe", "rule=1 wrap=10 generations=5 flip=3@7", "x.png"},
         "rule=1 width=372 edges=ring start=single density=50 seed=0 generation=0 generations=5 zoom=1 wrap=10 "
         "flip=3@7"},
        {{"--recipe", "rule=1 wrap=297 generation=1000 flip=371", "x.svg"},
         "rule=1 width=372 edges=ring start=single density=50 seed=0 generation=1000 generations=297 zoom=1 wrap=297 "
         "flip=371"},
        // The line a PNG carries for a single cell has a seed and a density.
        {{"--recipe", "rule=3 start=single density=50 seed=77", "x.png"},
         "rule=3 width=372 edges=ring start=single density=50 seed=77 generation=0 generations=297 zoom=1"},
        {{"1", "x.png", "--generation", "1099511627776"},
         "rule=1 width=372 edges=ring start=single density=50 seed=0 generation=1099511627776 generations=297 zoom=1"},
    };
    // On a failure only the first argument is printed, often just "--recipe"; the two differing
    // lines are what identify the case.
    for (const auto& c : cases) EXPECT_EQ(Drawn(c.arguments), c.drawn) << c.arguments.front();

    // The line shows seed=0 both for a seed given as 0 and for none given, so the parser's flag
    // has to be checked by itself. A seed in the recipe counts as given even when the start is the
    // default single cell; start=random without a seed must leave the flag false, so that a seed
    // can still be drawn.
    const auto seeded = std::get<RenderOptions>(ParseRenderArguments({"--recipe", "rule=1 seed=5", "x.png"}));
    EXPECT_TRUE(seeded.seedGiven);
    const auto unseeded = std::get<RenderOptions>(ParseRenderArguments({"--recipe", "rule=1 start=random", "x.png"}));
    EXPECT_FALSE(unseeded.seedGiven);
}

// Limits are checked against the values left after options override the recipe. With --width 40
// the columns run from 0 to 39, so flip=50@2 is refused although 50 fits the default width of 372.
// In the same way wrap=100 fails against the default 297 generations, though neither was asked for
// beside the other.
TEST(RenderRecipeOptionsTest, BadRecipesAndMisplacedOptionsAreRefused) {
    // Several cases sit just past a limit. The SVG one has 1024 x 1025 = 1049600 cells against
    // 1048576, and the zoom one 16777216 x 128 = 2147483648 pixels against 2147483647. Both say
    // generations=1, so they also show that the wrap, not the number of generations, sets the
    // height. "-0" is refused for its spelling, not its value, and a control character in an
    // unknown key is printed as the visible text \x1b.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--recipe", "rule=300", "x.png"}, "recipe: 'rule' must be a whole number from 0 to 255, not '300'"},
        {{"--recipe", "rule=3 rule=3", "x.png"}, "recipe: 'rule' is given twice"},
        {{"--recipe", "rule=3 col\x1bour=red", "x.png"}, "recipe: unknown key 'col\\x1bour'"},
        {{"--recipe", "", "x.png"}, "recipe: the line has no keys"},
        {{"x.png", "--recipe"}, "--recipe needs a value"},
        {{"--recipe", "width=5", "x.png"}, "RULE and OUTPUT are needed"},
        {{"--recipe", "rule=5"}, "OUTPUT is needed"},
        {{"--recipe", "rule=5", "30", "a.png", "b.png"}, "too many arguments"},
        {{"--recipe", "rule=5", "300", "a.png"}, "RULE must be a whole number from 0 to 255, not '300'"},
        {{"--recipe", "rule=5 start=0110", "--seed", "3", "a.png"}, "--seed needs --start random"},
        {{"30", "a.png", "--generation", "1099511627777"},
         "--generation must be a whole number from 0 to 1099511627776, not '1099511627777'"},
        {{"30", "a.png", "--generation", "-1"},
         "--generation must be a whole number from 0 to 1099511627776, not '-1'"},
        {{"--recipe", "rule=1 wrap=10", "--generations", "11", "x.png"},
         "the recipe's wrap=10 shows at most 10 generations, not 11"},
        {{"--recipe", "rule=1 wrap=100", "x.png"}, "the recipe's wrap=100 shows at most 100 generations, not 297"},
        {{"--recipe", "rule=1 flip=50@2", "--width", "40", "x.png"},
         "the recipe's flip must be X, X,Y,... (columns from 0 to 39, each once) or random:D (D from 1 to 40), then @G "
         "for a generation G from 0 to 1099528404991, not "
         "'50@2'"},
        {{"--recipe", "rule=1 wrap=1025 generations=1", "--width", "1024", "x.svg"},
         "an SVG picture has at most 1048576 cells, and 1024 x 1025 is 1049600: write a .png or a .pbm instead"},
        {{"--recipe", "rule=1 wrap=16777216 generations=1", "--zoom", "128", "x.png"},
         "the picture would be more than 2147483647 pixels on a side"},
        {{"30", "a.png", "--generation", "-0"},
         "--generation must be a whole number from 0 to 1099511627776, not '-0'"},
        {{"-0", "a.png"}, "RULE must be a whole number from 0 to 255, not '-0'"},
        // Two recipes are refused as a key given twice in one recipe is.
        {{"--recipe", "rule=1", "--recipe", "rule=2", "x.png"}, "--recipe is given twice"},
        {{"--recipe=rule=1", "x.png", "--recipe", "rule=1"}, "--recipe is given twice"},
    };
    // The table holds the messages without the prefix that Drawn puts before a refusal. A case
    // that parsed after all would show its recipe line here instead.
    for (const auto& c : cases) EXPECT_EQ(Drawn(c.arguments), std::string("error: ") + c.message);
}

// The rows of a .txt the program wrote.
std::vector<std::string> Rows(const std::string& file) {
    std::vector<std::string> rows;
    const std::string text = test::ReadBytes(file);
    // A row counts only when its line end is found, so text after the last "\r\n" is left out. For
    // "01\r\n10\r\n" the ends are found at 2 and 6, the search moves on to 4 and 8, and from 8
    // nothing is found, which ends the loop with two rows.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        rows.push_back(text.substr(at, end - at));
    return rows;
}

// A picture that starts at generation G shows the rows a picture from 0
// shows from G on, on every edge: with open edges, the outside cells that
// reach the row within G more steps must still be there.
TEST(RenderRecipeTest, APictureFromGenerationGShowsTheRowsFromGOn) {
    test::TempFolder folder;
    const std::string whole = folder.File("whole.txt"), part = folder.File("part.txt");
    for (const Edges edges : AllEdges) {
        // std::pair built from a literal deduces const char* and not an array of the literal's
        // length. That gives the three pairs one type, which a braced list in a range-for needs.
        for (const auto& [rule, start] : {std::pair(30, "--start 1"), std::pair(110, "--start random --seed 5"),
                                          std::pair(45, "--start random --seed 8 --density 30")}) {
            SCOPED_TRACE(std::string(EdgesName(edges)) + ", rule " + std::to_string(rule));
            // Both runs share this text, so they can differ only in their generations and in the
            // file they write. The random starts name a seed; without one the two runs could begin
            // from different first rows.
            const std::string run =
                std::to_string(rule) + " --width 70 --edges " + std::string(EdgesName(edges)) + " " + start;
            ASSERT_EQ(Render(run + " " + Quoted(whole) + " --generations 180", folder).exitCode, 0);
            // Generations 120 to 179 are the last 60 of the 180 rows in the whole picture, so the
            // two ranges end together.
            ASSERT_EQ(Render(run + " " + Quoted(part) + " --generations 60 --generation 120", folder).exitCode, 0);
            const std::vector<std::string> rows = Rows(whole);
            // This has to stop the test before the next line: with fewer than 120 rows, begin() +
            // 120 would point past the end of the vector.
            ASSERT_EQ(rows.size(), 180u);
            EXPECT_EQ(Rows(part), std::vector<std::string>(rows.begin() + 120, rows.end()));
        }
    }
    // The same start at a later generation, this time asked for through recipe keys instead of
    // options. It overwrites the part file left by the loop.
    const Outcome fromRecipe =
        Render("--recipe 'rule=30 width=70 edges=open start=1 generation=120 generations=60' " + Quoted(part), folder);
    ASSERT_EQ(fromRecipe.exitCode, 0) << fromRecipe.err;
    // The whole file still holds the last run of the loop, rule 45, so it is drawn again with the
    // settings of the recipe before the rows are compared.
    ASSERT_EQ(Render("30 --width 70 --edges open --start 1 --generations 180 " + Quoted(whole), folder).exitCode, 0);
    const std::vector<std::string> rows = Rows(whole);
    EXPECT_EQ(Rows(part), std::vector<std::string>(rows.begin() + 120, rows.end()));
}

// The tEXt chunks of a PNG, keyword to text, read by walking its chunks.
std::map<std::string, std::string> TextChunks(const std::string& file) {
    const std::string bytes = test::ReadBytes(file);
    std::map<std::string, std::string> texts;
    // A PNG opens with an 8-byte signature. Each chunk then has a 4-byte length, a 4-byte type,
    // its data and a 4-byte CRC, so 12 bytes is the least a chunk can take. The condition keeps
    // the length and type reads inside the file, and a file shorter than 20 bytes gives an empty
    // map.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const auto byte = [&](std::size_t k) {
            // Going through unsigned char keeps bytes from 0x80 up from turning negative where
            // char is signed, which would fill the high bits of the length. The 32-bit unsigned
            // type also lets the top byte be shifted by 24.
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
        };
        // PNG lengths are big-endian and count the data alone: bytes 0, 0, 1, 44 mean 256 + 44 =
        // 300.
        const std::uint32_t length = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
        if (bytes.compare(at + 4, 4, "tEXt") == 0) {
            const std::string data = bytes.substr(at + 8, length);
            // In a tEXt chunk one zero byte parts the keyword from the text, and the text has no
            // terminator of its own. If a keyword comes twice, the later text replaces the earlier
            // one in the map.
            const std::size_t zero = data.find('\0');
            texts[data.substr(0, zero)] = data.substr(zero + 1);
        }
        at += 12 + length;
    }
    return texts;
}

// A PNG carries the complete recipe of what was drawn, the seed drawn for
// it included; that recipe draws the same file again, byte for byte.
TEST(RenderRecipeTest, APngCarriesItsRecipeWhichDrawsItAgain) {
    const struct {
        const char* arguments;
        const char* recipe;  // %s for the seed printed on standard error
    } cases[] = {
        {"30", "rule=30 width=372 edges=ring start=single density=50 seed=0 generation=0 generations=297 zoom=1"},
        {"110 --start random --width 100 --generations 40 --zoom 2 --edges open --generation 33 --density 30",
         "rule=110 width=100 edges=open start=random density=30 seed=%s generation=33 generations=40 zoom=2"},
        {"--recipe 'start=random seed=42 rule=90 width=64' --generations 50 --edges mirror",
         "rule=90 width=64 edges=mirror start=random density=50 seed=42 generation=0 generations=50 zoom=1"},
        {"150 --start 0011011 --width 9 --generations 3",
         "rule=150 width=9 edges=ring start=0011011 density=50 seed=0 generation=0 generations=3 zoom=1"},
        {"--recipe 'rule=30 wrap=50 generation=120 generations=40 flip=5@100' --width 64",
         "rule=30 width=64 edges=ring start=single density=50 seed=0 generation=120 generations=40 zoom=1 wrap=50 "
         "flip=5@100"},
    };
    test::TempFolder folder;
    const std::string first = folder.File("first.png"), again = folder.File("again.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome drawn = Render(std::string(c.arguments) + " " + Quoted(first), folder);
        ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
        // Only the case with a random start and no seed has the %s, because its seed is known only
        // once the program has run. The other cases are compared as they stand.
        std::string recipe = c.recipe;
        if (const std::size_t seed = recipe.find("%s"); seed != std::string::npos) {
            // The prefix is 21 characters long, and the length taken leaves out those and the
            // closing line end: "brindle-render: seed 77\n" has 24 characters, so 24 - 22 = 2 are
            // copied from position 21. The check comes first because substr throws when it starts
            // past the end of a shorter message.
            ASSERT_TRUE(drawn.err.starts_with("brindle-render: seed ")) << drawn.err;
            recipe.replace(seed, 2, drawn.err.substr(21, drawn.err.size() - 22));
        }
        // Comparing the whole map also fails on a second text chunk with another keyword, not just
        // on a wrong recipe.
        EXPECT_EQ(TextChunks(first), (std::map<std::string, std::string>{{"Brindle recipe", recipe}}));
        std::vector<std::string> chunks = test::ChunkTypes(first);
        // std::unique merges neighbours only, so a run of IDAT chunks becomes one entry, while an
        // IDAT standing apart from the others would still show up as a wrong order.
        chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());  // IDAT may be split
        EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "tEXt", "IDAT", "IEND"}));

        // The recipe is read back from the file and not taken from the table, so the round trip
        // uses what the picture really carries. It is quoted because its keys are separated by
        // spaces but must arrive as one argument.
        const Outcome redrawn =
            Render("--recipe " + Quoted(TextChunks(first)["Brindle recipe"]) + " " + Quoted(again), folder);
        ASSERT_EQ(redrawn.exitCode, 0) << redrawn.err;
        // The recipe already names the seed, so the second run has none to draw and none to
        // report, even for a random start.
        EXPECT_EQ(redrawn.err, "");
        EXPECT_EQ(test::ReadBytes(again), test::ReadBytes(first));
    }
}

// --recipe-from reads the recipe a PNG carries whole, however long: a
// pattern of 120,088 cells draws the same picture again.
TEST(RenderRecipeTest, APicturesRecipeIsReadBackWholeWhateverItsLength) {
    std::string pattern;
    // The generator starts from a fixed 7, so every run of the test gets the same pattern. The &
    // binds tighter than the ?:, so the lowest bit of each number picks the character.
    for (SplitMix64 bits(7); pattern.size() < 120088;) pattern += bits.Next() & 1 ? '1' : '0';
    test::TempFolder folder;
    const std::string first = folder.File("long.png"), again = folder.File("again.png");
    // The width of 130000 leaves room for all 120088 cells of the pattern.
    const Outcome drawn = Render("30 --width 130000 --generations 3 --start " + pattern + " " + Quoted(first), folder);
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    const std::string recipe =
        "rule=30 width=130000 edges=ring start=" + pattern + " density=50 seed=0 generation=0 generations=3 zoom=1";
    ASSERT_EQ(TextChunks(first)["Brindle recipe"], recipe);
    const Outcome redrawn = Render("--recipe-from " + Quoted(first) + " " + Quoted(again), folder);
    ASSERT_EQ(redrawn.exitCode, 0) << redrawn.err;
    EXPECT_EQ(redrawn.err, "");
    // Comparing inside EXPECT_TRUE keeps a failure from printing both pictures in full.
    EXPECT_TRUE(test::ReadBytes(again) == test::ReadBytes(first));
    // The options given beside it override its keys, as --recipe's.
    ASSERT_EQ(Render("--recipe-from " + Quoted(first) + " 90 --generations 2 " + Quoted(again), folder).exitCode, 0);
    // Only rule (30 to 90) and generations (3 to 2) change; the width and the long pattern still
    // come from the first picture.
    EXPECT_EQ(TextChunks(again)["Brindle recipe"], "rule=90 width=130000 edges=ring start=" + pattern +
                                                       " density=50 seed=0 generation=0 generations=2 zoom=1");
}

// A picture without a recipe, or no picture, is a usage error naming it;
// a FIFO is not opened (which would wait for a writer).
TEST(RenderRecipeTest, WhatCarriesNoRecipeIsNamed) {
    test::TempFolder folder;
    const auto at = [&](const std::string& name) { return folder.File(name); };
    ASSERT_EQ(Render("30 --width 16 --generations 2 " + Quoted(at("good.png")), folder).exitCode, 0);
    // The cut leaves the signature whole: 8 bytes of it and 25 of the IHDR chunk make 33, and the
    // 7 left over are too few for the length and type of the next chunk. So the file is recognised
    // as a PNG and then found damaged, unlike text.png, which fails on the signature.
    test::WriteBytes(at("cut.png"), test::ReadBytes(at("good.png")).substr(0, 40));
    test::WriteBytes(at("text.png"), "rule=30\n");
    {
        std::FILE* file = std::fopen(at("plain.png").c_str(), "wb");
        int cause = 0;
        // The program puts a recipe into the PNGs it draws, so a complete picture without one has
        // to come from the writer directly.
        auto writer = StartBitPicture(BitPictureFormat::Png, file, 8, 1, 1, cause);  // no recipe
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->WriteRow({0}), 0);
        // The picture has to be finished while the file is still open, so this comes before
        // fclose.
        EXPECT_EQ(writer->Finish(), 0);
        std::fclose(file);
    }
    ASSERT_EQ(mkfifo(at("fifo.png").c_str(), 0600), 0);
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--recipe-from " + at("missing.png"),
         "--recipe-from: cannot read " + at("missing.png") + ": no such file or folder"},
        {"--recipe-from ''", "--recipe-from: the file name is empty"},
        {"--recipe-from " + folder.Path(), "--recipe-from: " + folder.Path() + " is not a file"},
        {"--recipe-from " + at("fifo.png"), "--recipe-from: " + at("fifo.png") + " is not a file"},
        {"--recipe-from " + at("text.png"), "--recipe-from: " + at("text.png") + " is not a PNG picture"},
        {"--recipe-from " + at("cut.png"), "--recipe-from: " + at("cut.png") + " is a damaged PNG picture"},
        {"--recipe-from " + at("plain.png"), "--recipe-from: " + at("plain.png") + " carries no recipe"},
        {"--recipe-from " + at("good.png") + " --recipe rule=3",
         "--recipe and --recipe-from give two recipes: give one"},
        {"--recipe rule=3 --recipe-from " + at("good.png"), "--recipe and --recipe-from give two recipes: give one"},
        {"--recipe-from " + at("good.png") + " --recipe-from=" + at("good.png"), "--recipe-from is given twice"},
    };
    for (const auto& c : cases) {
        const Outcome run = Render(c.arguments + " " + Quoted(at("out.png")), folder);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        // The full text of standard error is compared, so a further message, such as a report of a
        // drawn seed, would fail the case too.
        EXPECT_EQ(run.err, "brindle-render: " + c.message + "\nTry 'brindle-render --help'.\n");
    }
    // These are just the five files set up above: no refused run left an out.png behind, and
    // asking for missing.png did not create it.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"cut.png", "fifo.png", "good.png", "plain.png", "text.png"}));
}

// A recipe that cannot be read is a usage error, and nothing is written.
TEST(RenderRecipeTest, ABadRecipeIsAUsageError) {
    test::TempFolder folder;
    // A width of 0 is one below the smallest value allowed. The output name is valid, so the
    // recipe is the only thing to refuse.
    const Outcome run = Render("--recipe 'rule=30 width=0' " + Quoted(folder.File("x.png")), folder);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "brindle-render: recipe: 'width' must be a whole number from 1 to 1048576, not '0'\n"
              "Try 'brindle-render --help'.\n");
    EXPECT_TRUE(folder.Names().empty());
}

// The window's copied recipe draws the window's picture cell for cell, at
// every generation: before its history wraps, oldest first, and after,
// with generation g on row g mod H (wrap=H), rows no generation reached
// dead; a flip rides along in the line.
TEST(RenderRecipeTest, TheWindowsRecipeDrawsTheWindowsPicture) {
    const test::TempFolder folder;
    // With a picture 297 rows high, generation 296 is the last to fit, on row 296, and 297 is the
    // first to wrap, onto row 0. Generation 1000 lies several wraps on, at row 1000 - 3 x 297 =
    // 109.
    for (const std::int64_t generation : {0, 100, 296, 297, 1000}) {
        SCOPED_TRACE(generation);
        Session session;
        session.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
        session.settings().SetRule(110);
        session.settings().ChooseFirstRow(FirstRow::Mode::Random);
        session.settings().SetSeed(42);
        NullProgress quiet;
        session.Reset(quiet);
        session.SetFlip(9);
        // A default stop_token has no stop source behind it, so nothing can ask this run to end
        // early.
        session.GoTo(generation, std::stop_token{}, quiet);
        // The recipe is taken after GoTo, so that it describes the generation reached and not the
        // one the session started from.
        const Recipe recipe = session.PictureRecipe();
        // The wrap is expected from the session's own height rather than a fixed 297. Zero stands
        // for a history that has not wrapped yet.
        EXPECT_EQ(recipe.wrap, generation >= session.automaton().cellsHigh ? session.automaton().cellsHigh : 0);
        const std::string line = FormatRecipe(recipe);
        EXPECT_NE(line.find(" flip=9"), std::string::npos) << line;
        const std::string out = folder.File("window.txt");
        ASSERT_EQ(test::Render("--recipe " + test::Quoted(line) + " '" + out + "'", folder).exitCode, 0) << line;
        std::string expected;
        // Before the wrap, generations 0 to g fill g + 1 rows, so generation 0 gives one row; from
        // the wrap on, every row of the window is compared. The cast cannot lose anything, as it
        // is reached only when the generation is below the height.
        const int rows = generation >= session.automaton().cellsHigh ? session.automaton().cellsHigh
                                                                     : static_cast<int>(generation) + 1;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < session.automaton().cellsWide; ++x)
                expected += session.automaton().Cell(x, y) == LiveColor ? '1' : '0';
            // The last row gets its line end as well, since the file is compared as a whole and
            // not row by row.
            expected += "\r\n";
        }
        EXPECT_TRUE(test::ReadBytes(out) == expected) << line;
    }
}

}  // namespace
}  // namespace brindle
