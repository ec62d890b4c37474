#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/edges.h"
#include "core/first_row.h"
#include "core/recipe.h"
#include "core/whole_number.h"

namespace brindle {

// What brindle-render and brindle-measure read alike from their command
// lines: RULE and the other words, the options in order, the one recipe
// (--recipe's line or --recipe-from's picture's), and the run the options describe (width, first row, edges), with
// the same messages for the same faults.

// "NAME must be a whole number from RANGE, not 'VALUE'".
std::string OutOfRangeMessage(const std::string& name, const std::string& range, const std::string& value);

// What the command line asks for instead of a run.
enum class ProgramRequest { Help, Version };

// The arguments sorted out, before any value is read.
struct SortedArguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;  // name and value, in order
    std::optional<std::string> recipe;                         // --recipe's line
    std::optional<std::string> recipeFrom;                     // --recipe-from's picture
    std::set<std::string> switches;                            // those given
};

// The program's options: those that take a value (--recipe among them)
// and the switches, which take none.
struct OptionNames {
    std::vector<std::string_view> withValue;
    std::vector<std::string_view> switches;
};

// Sorts the arguments (without the program's name): "--" ends the
// options, "--name=value" is "--name value", and "-h", "--help" and
// "--version" are requests. An error message for an unknown option, a
// missing value, a switch given a value, or a second recipe (--recipe or
// --recipe-from).
std::variant<SortedArguments, ProgramRequest, std::string> SortArguments(const std::vector<std::string>& arguments,
                                                                         const OptionNames& names);

// Reads the recipe line of the picture --recipe-from names into
// sorted.recipe; the message when it has none ("--recipe-from: x.png is
// not a PNG picture").
std::optional<std::string> TakePictureRecipe(SortedArguments& sorted);

// The run the shared options describe, as fields of the program's own
// options; `given` records which the command line set itself.
struct RunFields {
    int& width;
    FirstRow& firstRow;
    bool& seedGiven;  // the seed fixed, by the recipe or --seed
    Edges& edges;
};
struct GivenRunOptions {
    bool density = false;
    bool seed = false;
};

inline constexpr std::string_view RunOptionNames[] = {"--width", "--start", "--density", "--seed", "--edges"};
bool IsRunOption(std::string_view name);

// Reads one of RunOptionNames; the message when its value is wrong.
std::optional<std::string> ReadRunOption(const std::string& name, const std::string& value, int maxWidth, RunFields run,
                                         GivenRunOptions& given);

// Reads --threads, the threads a run is made on (1 to MaxThreads); the
// message when its value is wrong.
std::optional<std::string> ReadThreadsOption(const std::string& value, int& threads);

// What the recipe's given keys say of the run.
void ApplyRecipeToRun(const Recipe& recipe, RunFields run);

// The message when a recipe's flip names a column beyond the width the
// options set.
std::optional<std::string> RecipeFlipCheck(const std::optional<FlipAt>& flip, int width);

// The message when --density or --seed was given without a random row, or
// when a pattern is wider than the ring of `width` cells.
std::optional<std::string> FirstRowCheck(const FirstRow& firstRow, const GivenRunOptions& given, int width);

}  // namespace brindle
