/*
 * Turns brindle-render's command line into one RenderOptions, a request or a usage error, and
 * turns options back into a recipe. Values go in by layers, each overwriting the one before: the
 * defaults, the recipe, the named options, then RULE and OUTPUT. Checks that need several settings
 * at once wait until all of them have been read. The helpers that can fail return a message, or
 * nothing on success, and the first message ends the parse.
 */
#include "render/options.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "export/command_line_message.h"
#include "export/run_arguments.h"

namespace brindle {

// The limits and defaults in this text are written out by hand, so they have to change along with
// the constants in options.h. It is printed as it stands, not as a format string, so a percent
// sign needs no doubling.
const char* const RenderUsage =
    "Usage: brindle-render RULE OUTPUT [--width N] [--generations N] [--zoom Z]\n"
    "                      [--start single|random|PATTERN] [--density PERCENT] [--seed S]\n"
    "                      [--edges ring|dead|live|mirror|open]\n"
    "                      [--generation G] [--grid] [--recipe LINE] [--threads N]\n"
    "       brindle-render [RULE] OUTPUT --recipe LINE [options]\n"
    "       brindle-render [RULE] OUTPUT --recipe-from PICTURE.png [options]\n"
    "Draws the generations of elementary cellular automaton RULE (0 to 255) on a\n"
    "ring of --width cells (default 372), one row a generation, the first row\n"
    "first, and writes them to OUTPUT: .png (black live cells on white, with the\n"
    "recipe of the picture in a text chunk \"Brindle recipe\"), .pbm (netpbm P4),\n"
    ".svg (a black square a live cell, on white), .txt (a line of 0 and 1 a\n"
    "generation), or - for P4 on standard output.\n"
    "\n"
    "  --width N        cells in the ring, 1 to 1048576 (default 372)\n"
    "  --generations N  rows, 1 to 16777216 (default 297)\n"
    "  --generation G   the generation the picture starts at, 0 to 1099511627776\n"
    "                   or 2^N up to 2^40 (default 0), with --edges open up to\n"
    "                   4611686018427387904 (2^62): those before it are\n"
    "                   computed, not drawn\n"
    "  --zoom Z         pixels a cell in pictures, 1 to 1024 (default 1)\n"
    "  --start single   one live cell: column 190 at width 372, else the middle\n"
    "  --start random   random cells, --density percent of them live (1 to 99,\n"
    "                   default 50) from SplitMix64 --seed S (default: a fresh\n"
    "                   seed, printed on standard error)\n"
    "  --start PATTERN  cells of 0 and 1, the middle one on the single cell's column\n"
    "  --edges E        what a step reads beyond the row's ends (default ring):\n"
    "                   ring: the other end; dead, live: a dead or a live cell;\n"
    "                   mirror: the end cell itself; open: the row is the middle of\n"
    "                   an unbounded line, dead outside at first, stepped like the row\n"
    "  --grid           thin grey lines between the cells of an .svg\n"
    "  --threads N      the threads the picture is made on, 1 to 256, at most one\n"
    "                   a 4096 cells of the width (default: every core this\n"
    "                   program may use, at most 32, for 268435456 cells or more\n"
    "                   on rows of 262144 or more, else 1);\n"
    "                   open edges and .svg take one, .png one unless asked\n"
    "  --recipe LINE    the run a recipe gives: key=value words separated by spaces,\n"
    "                   from rule, width, edges, start, density, seed, generation,\n"
    "                   generations, zoom, e.g. \"rule=110 start=random seed=42\";\n"
    "                   RULE and the other options override its keys. Also\n"
    "                   wrap=H: the picture is H rows high, generation g on row\n"
    "                   g mod H (at most H generations); flip=X@G: a difference's\n"
    "                   flip, carried in the PNG's recipe but not drawn\n"
    "  --recipe-from PICTURE.png\n"
    "                   the recipe a PNG picture carries, as --recipe takes it\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n";

namespace {

// The format OUTPUT's extension names, in any case.
std::optional<BitPictureFormat> FormatOf(const std::string& output) {
    // Standard output has no extension to go by, so its format is fixed here.
    if (output == "-") return BitPictureFormat::Pbm;
    const std::size_t dot = output.rfind('.');
    // The size test asks for a dot and exactly three characters: "a.png" has size 5 and its dot at
    // 1, which leaves 4. A name with no dot, or with its only dot in front, as ".png", names no
    // format.
    if (dot == std::string::npos || dot == 0 || output.size() - dot != 4) return std::nullopt;
    std::string extension = output.substr(dot + 1);
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which its
    // behaviour is undefined.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "pbm") return BitPictureFormat::Pbm;
    if (extension == "png") return BitPictureFormat::Png;
    if (extension == "txt") return BitPictureFormat::Text;
    if (extension == "svg") return BitPictureFormat::Svg;
    return std::nullopt;
}

// The first list holds the options that take a value, the second the switches that stand alone. A
// new option with a value also needs a branch of its own in ApplyOption, whose last branch takes
// whatever is left for --zoom.
const OptionNames Names{{"--width", "--generations", "--generation", "--zoom", "--start", "--density", "--seed",
                         "--edges", "--recipe", "--recipe-from", "--threads"},
                        {"--grid"}};

// Lets the shared run helpers set width, first row, seedGiven and edges in these options directly.
// The order in the braces has to match the members of RunFields.
RunFields Run(RenderOptions& options) { return {options.width, options.firstRow, options.seedGiven, options.edges}; }

// Sets what the recipe's given keys say.
void ApplyRecipe(const Recipe& recipe, RenderOptions& options) {
    using K = RecipeKey;
    if (recipe.Gives(K::Rule)) options.rule = recipe.rule;
    ApplyRecipeToRun(recipe, Run(options));
    if (recipe.Gives(K::Generation)) options.generation = recipe.generation;
    if (recipe.Gives(K::Generations)) options.generations = recipe.generations;
    if (recipe.Gives(K::Zoom)) options.zoom = recipe.zoom;
    // The wrap and the flip are copied without asking whether their keys were given: no option
    // sets either, so there is nothing here they could overwrite.
    options.wrap = recipe.wrap;
    options.flip = recipe.flip;
}

// Reads one option with a value into `options`, and notes in `given` which run options were named,
// for FirstRowCheck later. --generation does not come here: ParseRenderArguments holds it back
// until the edges are settled.
std::optional<std::string> ApplyOption(const std::string& name, const std::string& value, RenderOptions& options,
                                       GivenRunOptions& given) {
    if (IsRunOption(name)) return ReadRunOption(name, value, MaxRenderWidth, Run(options), given);
    if (name == "--threads") return ReadThreadsOption(value, options.threads);
    if (name == "--generations") {
        const auto generations = ParseWholeNumber<std::int64_t>(value, 1, MaxRenderGenerations);
        // The range in the message is text of its own, to be kept in step with
        // MaxRenderGenerations; the same holds for --zoom below.
        if (!generations) return OutOfRangeMessage(name, "1 to 16777216", value);
        options.generations = *generations;
    } else {
        const auto zoom = ParseWholeNumber(value, 1, MaxRenderZoom);
        if (!zoom) return OutOfRangeMessage(name, "1 to 1024", value);
        options.zoom = *zoom;
    }
    return std::nullopt;
}

// RULE and OUTPUT, RULE left out when the recipe gives one.
std::optional<std::string> ApplyPositional(const std::vector<std::string>& positional, bool ruleGiven,
                                           RenderOptions& options) {
    if (positional.size() > 2) return "too many arguments";
    // Past this check there is at least one argument, which positional.back() below relies on.
    // With a rule from the recipe, "out.png" alone is enough; without one it is refused.
    if (positional.size() < (ruleGiven ? 1u : 2u)) return ruleGiven ? "OUTPUT is needed" : "RULE and OUTPUT are needed";
    // Two arguments mean that RULE was written out, and it replaces the recipe's rule, applied
    // earlier.
    if (positional.size() == 2) {
        const auto rule = ParseWholeNumber(positional[0], 0, 255);
        if (!rule) return OutOfRangeMessage("RULE", "0 to 255", positional[0]);
        options.rule = *rule;
    }
    options.output = positional.back();
    const auto format = FormatOf(options.output);
    if (!format)
        return "OUTPUT must end in .png, .pbm, .svg or .txt, or be - for standard output, not " +
               PrintableQuoted(options.output);
    options.format = *format;
    return std::nullopt;
}

// What cannot be drawn as the options ask, all read.
std::optional<std::string> CheckTogether(const RenderOptions& options, const GivenRunOptions& given) {
    if (auto error = FirstRowCheck(options.firstRow, given, options.width)) return error;
    if (options.grid && options.format != BitPictureFormat::Svg) return "--grid needs an .svg OUTPUT";
    // Two generations must not share a row. PictureBands relies on this too: with more generations
    // than rows, its count of dead rows between the two stretches would fall below zero.
    if (options.wrap > 0 && options.generations > options.wrap)
        return "the recipe's wrap=" + std::to_string(options.wrap) + " shows at most " + std::to_string(options.wrap) +
               " generations, not " + std::to_string(options.generations);
    if (auto error = RecipeFlipCheck(options.flip, options.width)) return error;
    const std::int64_t rows = PictureRows(options);
    // The height is the wrap where there is one, not the number of generations. Worked out in 64
    // bits, since the product can pass what an int holds: 16777216 rows at zoom 128 make
    // 2147483648 pixels, one too many.
    const std::int64_t side = std::max<std::int64_t>(options.width, rows) * options.zoom;
    if (options.format != BitPictureFormat::Text && side > MaxPictureSide)
        return "the picture would be more than 2147483647 pixels on a side";
    const std::int64_t cells = std::int64_t{options.width} * rows;
    if (options.format == BitPictureFormat::Svg && cells > MaxSvgCells)
        return "an SVG picture has at most " + std::to_string(MaxSvgCells) + " cells, and " +
               std::to_string(options.width) + " x " + std::to_string(rows) + " is " + std::to_string(cells) +
               ": write a .png or a .pbm instead";
    // A row has the most runs when live and dead cells alternate, starting live: 3 runs in 5
    // cells. One cell wide and 1000000 rows high passes the limit on cells, yet may need 1000000
    // rectangles, over the 999000 allowed.
    const std::int64_t runs = rows * ((options.width + 1) / 2);
    if (options.format == BitPictureFormat::Svg && runs > MaxSvgRuns)
        return "an SVG picture of " + std::to_string(options.width) + " x " + std::to_string(rows) +
               " cells may need " + std::to_string(runs) + " rectangles, and SVG viewers load at most " +
               std::to_string(MaxSvgRuns) + ": write a .png or a .pbm instead";
    return std::nullopt;
}

}  // namespace

ParsedRender ParseRenderArguments(const std::vector<std::string>& arguments) {
    auto sorted = SortArguments(arguments, Names);
    if (auto* request = std::get_if<ProgramRequest>(&sorted)) return *request;
    if (auto* error = std::get_if<std::string>(&sorted)) return RenderUsageError{std::move(*error)};
    auto& line = std::get<SortedArguments>(sorted);
    // Has to come before line.recipe is read, so that a recipe carried by a picture is parsed and
    // applied just as one typed after --recipe.
    if (auto error = TakePictureRecipe(line)) return RenderUsageError{std::move(*error)};
    RenderOptions options;
    bool ruleGiven = false;
    // Applied before any option is looked at, which is what lets the options win even when they
    // stand to the left of --recipe.
    if (line.recipe) {
        auto recipe = ParseRecipe(*line.recipe);
        if (auto* error = std::get_if<RecipeError>(&recipe)) return RenderUsageError{Printable(error->message)};
        ApplyRecipe(std::get<Recipe>(recipe), options);
        ruleGiven = std::get<Recipe>(recipe).Gives(RecipeKey::Rule);
    }
    GivenRunOptions given;
    // The generation once the edges are known: open ones reach further.
    std::optional<std::string> generation;
    for (const auto& [name, value] : line.options) {
        if (name == "--generation") {
            generation = value;
        } else if (auto error = ApplyOption(name, value, options, given)) {
            return RenderUsageError{std::move(*error)};
        }
    }
    if (generation) {
        // Waiting for the edges makes "--generation 2^50 --edges open" work in either order; on
        // the other edges 2^50 is past the limit of 2^40 and is refused.
        const std::int64_t most = options.edges == Edges::Open ? MaxOpenStartGeneration : MaxStartGeneration;
        const auto parsed = ParseGeneration(*generation, 0, most);
        if (!parsed)
            return RenderUsageError{OutOfRangeMessage("--generation", "0 to " + std::to_string(most), *generation)};
        options.generation = *parsed;
    }
    options.grid = line.switches.count("--grid") != 0;
    if (auto error = ApplyPositional(line.positional, ruleGiven, options)) return RenderUsageError{std::move(*error)};
    // Comes last because it needs the format, which ApplyPositional takes from OUTPUT, as well as
    // the final width, zoom, wrap and grid.
    if (auto error = CheckTogether(options, given)) return RenderUsageError{std::move(*error)};
    return options;
}

// Output, format, grid and threads are left out, as a recipe has no keys for them.
Recipe RecipeOf(const RenderOptions& options) {
    Recipe recipe;
    recipe.rule = options.rule;
    recipe.width = options.width;
    recipe.edges = options.edges;
    recipe.firstRow = options.firstRow;
    recipe.generation = options.generation;
    recipe.generations = options.generations;
    recipe.zoom = options.zoom;
    recipe.wrap = options.wrap;
    recipe.flip = options.flip;
    // Filling in a field is not enough: ApplyRecipe takes the rule, generation, generations and
    // zoom only where Gives says the key was given, and would otherwise leave the defaults.
    for (const RecipeKey key : AllRecipeKeys) recipe.Give(key);
    return recipe;
}

}  // namespace brindle
