#include "measure/options.h"

#include <cctype>
#include <charconv>

#include "core/recipe.h"
#include "export/command_line_message.h"

namespace brindle {

const char* const MeasureUsage =
    "Usage: brindle-measure RULE [--width N] [--generations N] [--edges E]\n"
    "                       [--start single|random|PATTERN] [--density PERCENT] [--seed S]\n"
    "                       [--flip X] [--cycle] [--recipe LINE]\n"
    "Steps elementary cellular automaton RULE (0 to 255) on a ring of --width\n"
    "cells (default 372) and writes, as CSV on standard output, a line for each\n"
    "generation: generation,live,density,entropy. live counts the live cells,\n"
    "density is live / width, entropy the Shannon entropy in bits (0 to 3) of\n"
    "the width neighbourhoods (left, self, right) the next step reads.\n"
    "\n"
    "  --width N        cells in the ring, 1 to 1048576 (default 372)\n"
    "  --generations N  generations, 1 to 16777216 (default 297); with --cycle\n"
    "                   1 to 1099511627776 (default 1000000)\n"
    "  --start single   one live cell: column 190 at width 372, else the middle\n"
    "  --start random   random cells, --density percent of them live (1 to 99,\n"
    "                   default 50) from SplitMix64 --seed S (default: a fresh\n"
    "                   seed, printed on standard error)\n"
    "  --start PATTERN  cells of 0 and 1, the middle one on the single cell's column\n"
    "  --edges E        what a step reads beyond the row's ends (default ring):\n"
    "                   ring: the other end; dead, live: a dead or a live cell;\n"
    "                   mirror: the end cell itself; open: the row is the middle of\n"
    "                   an unbounded line, dead outside at first, stepped like the row\n"
    "  --flip X         adds a column difference: the columns in which the run\n"
    "                   differs from the run whose first row has column X (0 to\n"
    "                   width - 1) flipped\n"
    "  --cycle          writes instead 'transient T period P': row T + P is row T,\n"
    "                   for the smallest T and P, when row T + P is among the\n"
    "                   generations, else 'none within N generations'; not with\n"
    "                   --edges open or --flip\n"
    "  --recipe LINE    the run as a recipe line, e.g. 'rule=110 width=372\n"
    "                   edges=ring start=random density=50 seed=42 generation=0':\n"
    "                   RULE may then be left out, and the options given\n"
    "                   override its keys; generation=G starts at generation G\n"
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

MeasureUsageError OutOfRange(const std::string& name, const std::string& range, const std::string& value) {
    return {name + " must be a whole number from " + range + ", not '" + Printable(value) + "'"};
}

// Whether argument is an option: it starts with "-" but is neither "-" nor
// a negative number, which is a RULE however wrong.
bool IsOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-' && !std::isdigit(static_cast<unsigned char>(argument[1]));
}

// The options' values as given, read once every option is known: the
// ranges of --generations and --flip depend on --cycle and --width.
struct Given {
    std::vector<std::string> positional;
    bool ruleGiven = false;  // by a recipe
    std::string start = "single";
    std::optional<std::string> generations;
    std::optional<std::string> flip;
    bool densityGiven = false;
    bool seedGiven = false;  // by --seed, not by a recipe
};

// Takes one option's value; an error when it is out of its range.
std::optional<MeasureUsageError> Take(const std::string& name, const std::string& value, MeasureOptions& options,
                                      Given& given) {
    if (name == "--edges") {
        const auto edges = ParseEdges(value);
        if (!edges)
            return MeasureUsageError{"--edges must be ring, dead, live, mirror or open, not '" + Printable(value) +
                                     "'"};
        options.edges = *edges;
    } else if (name == "--width") {
        const auto width = ParseNumber(value, 1, MaxMeasureWidth);
        if (!width) return OutOfRange("--width", "1 to 1048576", value);
        options.width = *width;
    } else if (name == "--density") {
        const auto density = ParseNumber(value, FirstRow::MinDensity, FirstRow::MaxDensity);
        if (!density) return OutOfRange("--density", "1 to 99", value);
        options.firstRow.density = *density;
        given.densityGiven = true;
    } else if (name == "--seed") {
        const auto seed = ParseNumber<std::uint64_t>(value, 0, UINT64_MAX);
        if (!seed) return OutOfRange("--seed", "0 to 18446744073709551615", value);
        options.firstRow.seed = *seed;
        options.seedGiven = given.seedGiven = true;
    } else if (name == "--generations") {
        given.generations = value;
    } else if (name == "--flip") {
        given.flip = value;
    } else {
        given.start = value;
    }
    return std::nullopt;
}

std::optional<MeasureUsageError> TakeStart(const std::string& start, FirstRow& firstRow) {
    if (start == "single") {
        firstRow.mode = FirstRow::Mode::SingleCell;
    } else if (start == "random") {
        firstRow.mode = FirstRow::Mode::Random;
    } else if (const auto pattern = ParsePattern(start); pattern && start == *pattern) {
        firstRow.mode = FirstRow::Mode::Pattern;
        firstRow.pattern = *pattern;
    } else {
        return MeasureUsageError{"--start must be single, random or a pattern of 0 and 1, not '" + Printable(start) +
                                 "'"};
    }
    return std::nullopt;
}

// What a recipe's given keys say, before any option.
std::optional<MeasureUsageError> TakeRecipe(const std::string& line, MeasureOptions& options, Given& given) {
    const auto parsed = ParseRecipe(line);
    if (const auto* error = std::get_if<RecipeError>(&parsed)) return MeasureUsageError{Printable(error->message)};
    const Recipe& recipe = std::get<Recipe>(parsed);
    using K = RecipeKey;
    if (recipe.Gives(K::Rule)) options.rule = recipe.rule;
    given.ruleGiven = recipe.Gives(K::Rule);
    if (recipe.Gives(K::Width)) options.width = recipe.width;
    if (recipe.Gives(K::Edges)) options.edges = recipe.edges;
    if (recipe.Gives(K::Start)) {
        const FirstRow& row = recipe.firstRow;
        given.start = row.mode == FirstRow::Mode::Random ? "random"
                      : row.mode == FirstRow::Mode::Pattern ? row.pattern
                                                            : "single";
    }
    // A recipe writes its density and seed whatever its start.
    if (recipe.Gives(K::Density)) options.firstRow.density = recipe.firstRow.density;
    if (recipe.Gives(K::Seed)) {
        options.firstRow.seed = recipe.firstRow.seed;
        options.seedGiven = true;
    }
    if (recipe.Gives(K::Generation)) options.generation = recipe.generation;
    if (recipe.Gives(K::Generations)) given.generations = std::to_string(recipe.generations);
    return std::nullopt;
}

// The whole command line's sense, once every option is taken.
ParsedMeasure Finish(MeasureOptions options, const Given& given) {
    const std::size_t rules = given.ruleGiven ? 0 : 1;
    if (given.positional.size() > 1 || given.positional.size() < rules)
        return MeasureUsageError{given.positional.empty() ? "RULE is needed" : "too many arguments"};
    if (!given.positional.empty()) {
        const auto rule = ParseNumber(given.positional[0], 0, 255);
        if (!rule) return OutOfRange("RULE", "0 to 255", given.positional[0]);
        options.rule = *rule;
    }
    if (given.generations) {
        const std::int64_t most = options.cycle ? MaxCycleGenerations : MaxMeasureGenerations;
        const auto generations = ParseNumber<std::int64_t>(*given.generations, 1, most);
        if (!generations) return OutOfRange("--generations", "1 to " + std::to_string(most), *given.generations);
        options.generations = *generations;
    } else if (options.cycle) {
        options.generations = DefaultCycleGenerations;
    }
    if (given.flip) {
        options.flip = ParseNumber(*given.flip, 0, options.width - 1);
        if (!options.flip) return OutOfRange("--flip", "0 to " + std::to_string(options.width - 1), *given.flip);
    }
    if (const auto error = TakeStart(given.start, options.firstRow)) return *error;
    if (options.firstRow.mode != FirstRow::Mode::Random && (given.densityGiven || given.seedGiven))
        return MeasureUsageError{std::string(given.densityGiven ? "--density" : "--seed") + " needs --start random"};
    if (options.cycle && options.edges == Edges::Open)
        return MeasureUsageError{"--cycle cannot be used with --edges open: an unbounded line need never repeat"};
    if (options.cycle && options.flip)
        return MeasureUsageError{"--cycle cannot be used with --flip: a cycle is sought in one run"};
    return options;
}

}  // namespace

ParsedMeasure ParseMeasureArguments(const std::vector<std::string>& arguments) {
    MeasureOptions options;
    Given given;
    std::vector<std::pair<std::string, std::string>> taken;  // name and value, in order
    std::optional<std::string> recipe;                       // the last --recipe
    bool optionsEnd = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        std::string argument = arguments[k];
        if (optionsEnd || !IsOption(argument)) {
            given.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") return MeasureRequest::Help;
        if (argument == "--version") return MeasureRequest::Version;
        std::optional<std::string> value;
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
        }
        if (argument == "--cycle") {
            if (value) return MeasureUsageError{"--cycle takes no value"};
            options.cycle = true;
            continue;
        }
        const bool known = argument == "--width" || argument == "--generations" || argument == "--start" ||
                           argument == "--density" || argument == "--seed" || argument == "--edges" ||
                           argument == "--flip" || argument == "--recipe";
        if (!known) return MeasureUsageError{"unknown option " + Printable(argument)};
        if (!value) {
            if (k + 1 >= arguments.size()) return MeasureUsageError{argument + " needs a value"};
            value = arguments[++k];
        }
        if (argument == "--recipe")
            recipe = *value;
        else
            taken.emplace_back(argument, *value);
    }
    // The recipe first, whatever its place: every option overrides it.
    if (recipe) {
        if (const auto error = TakeRecipe(*recipe, options, given)) return *error;
    }
    for (const auto& [name, value] : taken)
        if (const auto error = Take(name, value, options, given)) return *error;
    return Finish(options, given);
}

}  // namespace brindle
