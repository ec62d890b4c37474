/*
 * Sorts a command line into positional arguments, switches and options, then reads the options
 * that describe a run and checks them against one another. SortArguments only splits and matches
 * names; the values are judged later, by ReadRunOption and ReadThreadsOption. TakePictureRecipe
 * puts the text found through --recipe-from where --recipe would have put its own, so it belongs
 * between sorting and reading the recipe. RecipeFlipCheck and FirstRowCheck need the final width,
 * so they come after options and recipe. Where an optional string is returned, std::nullopt means
 * success and a string is the message.
 */
#include "export/run_arguments.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "core/shortened_text.h"
#include "core/thread_team.h"
#include "core/whole_number.h"
#include "export/command_line_message.h"
#include "export/picture_recipe.h"

namespace brindle {

namespace {

// Whether argument is an option: it starts with "-" but is neither "-" nor
// a negative number, which is a RULE (or an OUTPUT) however wrong.
bool IsOption(const std::string& argument) {
    // "-5" is no option, "-x" and "--" are. The cast is needed because isdigit is undefined for a
    // negative char.
    return argument.size() > 1 && argument[0] == '-' && !std::isdigit(static_cast<unsigned char>(argument[1]));
}

bool Among(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::optional<std::string> ReadStart(const std::string& start, FirstRow& row) {
    if (start == "single") {
        row.mode = FirstRow::Mode::SingleCell;
    } else if (start == "random") {
        row.mode = FirstRow::Mode::Random;
    } else if (const auto pattern = ParsePattern(start); pattern && start == *pattern) {
        // Only a text that equals what ParsePattern made of it counts as a pattern; any other gets
        // the message below.
        row.mode = FirstRow::Mode::Pattern;
        row.pattern = *pattern;
    } else {
        return "--start must be single, random or a pattern of 0 and 1, not " + PrintableQuoted(start);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadThreadsOption(const std::string& value, int& threads) {
    const auto count = ParseWholeNumber(value, 1, MaxThreads);
    if (!count) return OutOfRangeMessage("--threads", "1 to " + std::to_string(MaxThreads), value);
    threads = *count;
    return std::nullopt;
}

std::string OutOfRangeMessage(const std::string& name, const std::string& range, const std::string& value) {
    return name + " must be a whole number from " + range + ", not " + PrintableQuoted(value);
}

// Arguments are taken from left to right, and the first request or problem ends the work: --help
// before an unknown option gives Help, after it the error.
std::variant<SortedArguments, ProgramRequest, std::string> SortArguments(const std::vector<std::string>& arguments,
                                                                         const OptionNames& names) {
    SortedArguments sorted;
    bool optionsEnd = false;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        std::string argument = arguments[k];
        if (optionsEnd || !IsOption(argument)) {
            sorted.positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (argument == "-h" || argument == "--help") return ProgramRequest::Help;
        if (argument == "--version") return ProgramRequest::Version;
        std::optional<std::string> value;
        // Only the first = splits: --start=a=b gives the value a=b. --start= gives an empty value,
        // which counts as given, so the next argument is not taken.
        if (const auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
        }
        if (Among(names.switches, argument)) {
            if (value) return argument + " takes no value";
            sorted.switches.insert(argument);
            continue;
        }
        if (!Among(names.withValue, argument)) return "unknown option " + Printable(Shortened(argument));
        if (!value) {
            if (k + 1 >= arguments.size()) return argument + " needs a value";
            // The next argument is the value whatever it looks like, even -h or --; ++k keeps the
            // loop from sorting it again.
            value = arguments[++k];
        }
        if (argument == "--recipe" || argument == "--recipe-from") {
            std::optional<std::string>& slot = argument == "--recipe" ? sorted.recipe : sorted.recipeFrom;
            if (slot) return argument + " is given twice";
            if (sorted.recipe || sorted.recipeFrom) return "--recipe and --recipe-from give two recipes: give one";
            slot = *value;
        } else {
            // Repeated options are kept in the order given; none is refused here.
            sorted.options.emplace_back(argument, *value);
        }
    }
    return sorted;
}

std::optional<std::string> TakePictureRecipe(SortedArguments& sorted) {
    if (!sorted.recipeFrom) return std::nullopt;
    if (sorted.recipeFrom->empty()) return "--recipe-from: the file name is empty";
    PictureRecipe read = ReadPictureRecipe(*sorted.recipeFrom);
    if (!read.line) return "--recipe-from: " + read.problem;
    // SortArguments refuses both options together, so no text from --recipe is overwritten.
    sorted.recipe = std::move(read.line);
    return std::nullopt;
}

bool IsRunOption(std::string_view name) {
    return std::find(std::begin(RunOptionNames), std::end(RunOptionNames), name) != std::end(RunOptionNames);
}

std::optional<std::string> ReadRunOption(const std::string& name, const std::string& value, int maxWidth, RunFields run,
                                         GivenRunOptions& given) {
    if (name == "--edges") {
        const auto edges = ParseEdges(value);
        if (!edges) return "--edges must be ring, dead, live, mirror or open, not " + PrintableQuoted(value);
        run.edges = *edges;
    } else if (name == "--width") {
        const auto width = ParseWholeNumber(value, 1, maxWidth);
        if (!width) return OutOfRangeMessage(name, "1 to " + std::to_string(maxWidth), value);
        run.width = *width;
    } else if (name == "--density") {
        const auto density = ParseWholeNumber(value, FirstRow::MinDensity, FirstRow::MaxDensity);
        // The range is written out, so it must be changed along with MinDensity and MaxDensity.
        if (!density) return OutOfRangeMessage(name, "1 to 99", value);
        run.firstRow.density = *density;
        given.density = true;
    } else if (name == "--seed") {
        const auto seed = ParseWholeNumber<std::uint64_t>(value, 0, UINT64_MAX);
        if (!seed) return OutOfRangeMessage(name, "0 to 18446744073709551615", value);
        run.firstRow.seed = *seed;
        // given notes what the command line asked for, for FirstRowCheck; seedGiven also covers a
        // recipe's seed.
        run.seedGiven = given.seed = true;
    } else {
        // Any name not handled above is read as --start, so the name must be known to be a run
        // option first.
        return ReadStart(value, run.firstRow);
    }
    return std::nullopt;
}

// Fields the recipe does not give keep their values; for a field set by both this and
// ReadRunOption, the later call wins.
void ApplyRecipeToRun(const Recipe& recipe, RunFields run) {
    using K = RecipeKey;
    if (recipe.Gives(K::Width)) run.width = recipe.width;
    if (recipe.Gives(K::Edges)) run.edges = recipe.edges;
    if (recipe.Gives(K::Start)) {
        run.firstRow.mode = recipe.firstRow.mode;
        run.firstRow.pattern = recipe.firstRow.pattern;
    }
    // A recipe writes its density and seed whatever its start.
    if (recipe.Gives(K::Density)) run.firstRow.density = recipe.firstRow.density;
    // given is not touched, so a recipe's seed without a random start passes FirstRowCheck, where
    // --seed would not.
    if (recipe.Gives(K::Seed)) {
        run.firstRow.seed = recipe.firstRow.seed;
        run.seedGiven = true;
    }
}

std::optional<std::string> RecipeFlipCheck(const std::optional<FlipAt>& flip, int width) {
    // With a width of 10, column 9 passes and column 10 fails, as columns count from 0, while
    // randomCells may be 10.
    if (!flip || (flip->randomCells <= width && std::all_of(flip->columns.begin(), flip->columns.end(),
                                                            [width](int column) { return column < width; })))
        return std::nullopt;
    return "the recipe's flip must be " + FlipRange(width) + ", not '" + FlipText(*flip) + "'";
}

// The first row must already be final, since a recipe may set its mode. When both options are
// given, only --density is named.
std::optional<std::string> FirstRowCheck(const FirstRow& firstRow, const GivenRunOptions& given, int width) {
    if (firstRow.mode != FirstRow::Mode::Random && (given.density || given.seed))
        return std::string(given.density ? "--density" : "--seed") + " needs --start random";
    return PatternWidthProblem(firstRow, width);
}

}  // namespace brindle
