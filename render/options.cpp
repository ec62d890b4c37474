#include "render/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <string_view>
#include <utility>

#include "export/command_line_message.h"

namespace brindle {

const char* const RenderUsage =
    "Usage: brindle-render RULE OUTPUT [--width N] [--generations N] [--zoom Z]\n"
    "                      [--start single|random|PATTERN] [--density PERCENT] [--seed S]\n"
    "                      [--edges ring|dead|live|mirror|open]\n"
    "                      [--generation G] [--grid] [--recipe LINE]\n"
    "       brindle-render [RULE] OUTPUT --recipe LINE [options]\n"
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
    "                   (default 0): those before it are computed, not drawn\n"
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
    "  --recipe LINE    the run a recipe gives: key=value words separated by spaces,\n"
    "                   from rule, width, edges, start, density, seed, generation,\n"
    "                   generations, zoom, e.g. \"rule=110 start=random seed=42\";\n"
    "                   RULE and the other options override its keys\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n";

namespace {

template <class Number>
std::optional<Number> ParseNumber(const std::string& text, Number low, Number high) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The format OUTPUT's extension names, in any case.
std::optional<BitPictureFormat> FormatOf(const std::string& output) {
    if (output == "-") return BitPictureFormat::Pbm;
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || dot == 0 || output.size() - dot != 4) return std::nullopt;
    std::string extension = output.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "pbm") return BitPictureFormat::Pbm;
    if (extension == "png") return BitPictureFormat::Png;
    if (extension == "txt") return BitPictureFormat::Text;
    if (extension == "svg") return BitPictureFormat::Svg;
    return std::nullopt;
}

RenderUsageError OutOfRange(const std::string& name, const std::string& range, const std::string& value) {
    return {name + " must be a whole number from " + range + ", not '" + Printable(value) + "'"};
}

// Whether argument is an option: it starts with "-" but is neither "-" nor
// a negative number, which is a RULE or an OUTPUT however wrong.
bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' && !std::isdigit(static_cast<unsigned char>(argument[1]));
}

// The options that take a value.
constexpr std::string_view ValueOptions[] = {"--width",   "--generations", "--generation", "--zoom",  "--start",
                                             "--density", "--seed",        "--edges",      "--recipe"};

bool TakesValue(std::string_view name) {
    return std::find(std::begin(ValueOptions), std::end(ValueOptions), name) != std::end(ValueOptions);
}

// The arguments sorted out, before any is read: the recipe is applied
// first, whatever its place, so that every other option overrides it.
struct CommandLine {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // name and value, in order
    std::optional<std::string> recipe;                         // the last --recipe
    bool grid = false;
};

std::variant<CommandLine, RenderRequest, RenderUsageError> SortArguments(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnd = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        std::string argument = arguments[k];
        if (optionsEnd || !IsOption(argument)) {
            line.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") return RenderRequest::Help;
        if (argument == "--version") return RenderRequest::Version;
        std::optional<std::string> value;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
        }
        if (argument == "--grid") {
            if (value) return RenderUsageError{"--grid takes no value"};
            line.grid = true;
            continue;
        }
        if (!TakesValue(argument)) return RenderUsageError{"unknown option " + Printable(argument)};
        if (!value) {
            if (k + 1 >= arguments.size()) return RenderUsageError{argument + " needs a value"};
            value = arguments[++k];
        }
        if (argument == "--recipe") {
            line.recipe = *value;
        } else {
            line.options.emplace_back(argument, *value);
        }
    }
    return line;
}

std::optional<RenderUsageError> ReadStart(const std::string& start, FirstRow& row) {
    if (start == "single") {
        row.mode = FirstRow::Mode::SingleCell;
    } else if (start == "random") {
        row.mode = FirstRow::Mode::Random;
    } else if (const auto pattern = ParsePattern(start); pattern && start == *pattern) {
        row.mode = FirstRow::Mode::Pattern;
        row.pattern = *pattern;
    } else {
        return RenderUsageError{"--start must be single, random or a pattern of 0 and 1, not '" + Printable(start) +
                                "'"};
    }
    return std::nullopt;
}

// Sets what the recipe's given keys say.
void ApplyRecipe(const Recipe& recipe, RenderOptions& options) {
    using K = RecipeKey;
    if (recipe.Gives(K::Rule)) options.rule = recipe.rule;
    if (recipe.Gives(K::Width)) options.width = recipe.width;
    if (recipe.Gives(K::Edges)) options.edges = recipe.edges;
    if (recipe.Gives(K::Start)) {
        options.firstRow.mode = recipe.firstRow.mode;
        options.firstRow.pattern = recipe.firstRow.pattern;
    }
    if (recipe.Gives(K::Density)) options.firstRow.density = recipe.firstRow.density;
    if (recipe.Gives(K::Seed)) options.firstRow.seed = recipe.firstRow.seed;
    options.seedGiven = recipe.SeedGiven();
    if (recipe.Gives(K::Generation)) options.generation = recipe.generation;
    if (recipe.Gives(K::Generations)) options.generations = recipe.generations;
    if (recipe.Gives(K::Zoom)) options.zoom = recipe.zoom;
}

// What the command line itself set, besides the options' values.
struct Explicit {
    bool density = false;
    bool seed = false;
};

std::optional<RenderUsageError> ApplyOption(const std::string& name, const std::string& value, RenderOptions& options,
                                            Explicit& given) {
    if (name == "--edges") {
        const auto edges = ParseEdges(value);
        if (!edges)
            return RenderUsageError{"--edges must be ring, dead, live, mirror or open, not '" + Printable(value) + "'"};
        options.edges = *edges;
    } else if (name == "--width") {
        const auto width = ParseNumber(value, 1, MaxRenderWidth);
        if (!width) return OutOfRange(name, "1 to 1048576", value);
        options.width = *width;
    } else if (name == "--generations") {
        const auto generations = ParseNumber<std::int64_t>(value, 1, MaxRenderGenerations);
        if (!generations) return OutOfRange(name, "1 to 16777216", value);
        options.generations = *generations;
    } else if (name == "--generation") {
        const auto generation = ParseNumber<std::int64_t>(value, 0, MaxStartGeneration);
        if (!generation) return OutOfRange(name, "0 to " + std::to_string(MaxStartGeneration), value);
        options.generation = *generation;
    } else if (name == "--zoom") {
        const auto zoom = ParseNumber(value, 1, MaxRenderZoom);
        if (!zoom) return OutOfRange(name, "1 to 1024", value);
        options.zoom = *zoom;
    } else if (name == "--density") {
        const auto density = ParseNumber(value, FirstRow::MinDensity, FirstRow::MaxDensity);
        if (!density) return OutOfRange(name, "1 to 99", value);
        options.firstRow.density = *density;
        given.density = true;
    } else if (name == "--seed") {
        const auto seed = ParseNumber<std::uint64_t>(value, 0, UINT64_MAX);
        if (!seed) return OutOfRange(name, "0 to 18446744073709551615", value);
        options.firstRow.seed = *seed;
        options.seedGiven = given.seed = true;
    } else {
        return ReadStart(value, options.firstRow);
    }
    return std::nullopt;
}

// RULE and OUTPUT, RULE left out when the recipe gives one.
std::optional<RenderUsageError> ApplyPositional(const std::vector<std::string>& positional, bool ruleGiven,
                                                RenderOptions& options) {
    if (positional.size() > 2) return RenderUsageError{"too many arguments"};
    if (positional.size() < (ruleGiven ? 1u : 2u))
        return RenderUsageError{ruleGiven ? "OUTPUT is needed" : "RULE and OUTPUT are needed"};
    if (positional.size() == 2) {
        const auto rule = ParseNumber(positional[0], 0, 255);
        if (!rule) return OutOfRange("RULE", "0 to 255", positional[0]);
        options.rule = *rule;
    }
    options.output = positional.back();
    const auto format = FormatOf(options.output);
    if (!format)
        return RenderUsageError{"OUTPUT must end in .png, .pbm, .svg or .txt, or be - for standard output, not '" +
                                Printable(options.output) + "'"};
    options.format = *format;
    return std::nullopt;
}

// What cannot be drawn as the options ask, all read.
std::optional<RenderUsageError> CheckTogether(const RenderOptions& options, const Explicit& given) {
    if (options.firstRow.mode != FirstRow::Mode::Random && (given.density || given.seed))
        return RenderUsageError{std::string(given.density ? "--density" : "--seed") + " needs --start random"};
    if (options.grid && options.format != BitPictureFormat::Svg) return RenderUsageError{"--grid needs an .svg OUTPUT"};
    const std::int64_t side = std::max<std::int64_t>(options.width, options.generations) * options.zoom;
    if (options.format != BitPictureFormat::Text && side > MaxPictureSide)
        return RenderUsageError{"the picture would be more than 2147483647 pixels on a side"};
    const std::int64_t cells = std::int64_t{options.width} * options.generations;
    if (options.format == BitPictureFormat::Svg && cells > MaxSvgCells)
        return RenderUsageError{"an SVG picture has at most " + std::to_string(MaxSvgCells) + " cells, and " +
                                std::to_string(options.width) + " x " + std::to_string(options.generations) + " is " +
                                std::to_string(cells) + ": write a .png or a .pbm instead"};
    return std::nullopt;
}

}  // namespace

ParsedRender ParseRenderArguments(const std::vector<std::string>& arguments) {
    auto sorted = SortArguments(arguments);
    if (auto* request = std::get_if<RenderRequest>(&sorted)) return *request;
    if (auto* error = std::get_if<RenderUsageError>(&sorted)) return std::move(*error);
    const auto& line = std::get<CommandLine>(sorted);
    RenderOptions options;
    bool ruleGiven = false;
    if (line.recipe) {
        auto recipe = ParseRecipe(*line.recipe);
        if (auto* error = std::get_if<RecipeError>(&recipe)) return RenderUsageError{Printable(error->message)};
        ApplyRecipe(std::get<Recipe>(recipe), options);
        ruleGiven = std::get<Recipe>(recipe).Gives(RecipeKey::Rule);
    }
    Explicit given;
    for (const auto& [name, value] : line.options)
        if (auto error = ApplyOption(name, value, options, given)) return std::move(*error);
    options.grid = line.grid;
    if (auto error = ApplyPositional(line.positional, ruleGiven, options)) return std::move(*error);
    if (auto error = CheckTogether(options, given)) return std::move(*error);
    return options;
}

Recipe RecipeOf(const RenderOptions& options) {
    Recipe recipe;
    recipe.rule = options.rule;
    recipe.width = options.width;
    recipe.edges = options.edges;
    recipe.firstRow = options.firstRow;
    recipe.generation = options.generation;
    recipe.generations = options.generations;
    recipe.zoom = options.zoom;
    for (const RecipeKey key : AllRecipeKeys) recipe.Give(key);
    return recipe;
}

}  // namespace brindle
