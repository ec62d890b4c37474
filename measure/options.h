#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/edges.h"
#include "core/first_row.h"
#include "core/recipe.h"
#include "export/run_arguments.h"

namespace brindle {

// brindle-render's sizes; a cycle may be sought over far more generations,
// as it keeps a few rows only.
inline constexpr int MaxMeasureWidth = 1 << 20;
inline constexpr std::int64_t MaxMeasureGenerations = std::int64_t{1} << 24;
inline constexpr std::int64_t MaxCycleGenerations = std::int64_t{1} << 40;
inline constexpr std::int64_t DefaultMeasureGenerations = 297;
inline constexpr std::int64_t DefaultCycleGenerations = 1000000;
inline constexpr std::int64_t MaxDerridaSteps = std::int64_t{1} << 24;
inline constexpr std::int64_t MaxDerridaSamples = std::int64_t{1} << 30;
inline constexpr std::int64_t DefaultDerridaSamples = 1000;

// A Derrida plot asked for (--derrida) instead of the table. Its pairs'
// seed is the first row's seed field (--seed), drawn afresh unless given.
struct DerridaRequest {
    std::int64_t steps = 1;
    std::int64_t samples = DefaultDerridaSamples;
    // Each from 0 to 1; none: the plot's usual distances.
    std::optional<std::vector<double>> distances;
    // The slope alone (--slope) instead of the plot.
    bool slopeOnly = false;
};

// A measurement as the command line asks for it.
struct MeasureOptions {
    int rule = 0;
    int width = 372;
    // The generation the table (or the cycle's search) starts at; the
    // steps before it are taken, not written.
    std::int64_t generation = 0;
    std::int64_t generations = DefaultMeasureGenerations;
    FirstRow firstRow;  // its seed only meaningful when seedGiven
    bool seedGiven = false;
    Edges edges = Edges::Ring;
    // The flip the difference is measured from (--flip X@G or the recipe's
    // flip): the other run is the run until generation G, then steps on
    // from its row with column X flipped.
    std::optional<FlipAt> flip;
    // The cycle instead of the table.
    bool cycle = false;
    // The run's time-series measures (cell entropy, mutual information at
    // distance 1) instead of the table.
    bool summary = false;
    // A Derrida plot instead of the table: only the rule, width, edges and
    // seed then count.
    std::optional<DerridaRequest> derrida;
    // A comment line "# " and the run's recipe above what is written.
    bool recipeComment = false;
    // The threads the table is made on (--threads); 0: DefaultThreads().
    int threads = 0;
    // The whole line's columns (WholeLine) after the table's.
    bool wholeLine = false;
};

// What the command line asks for instead of a measurement.
using MeasureRequest = ProgramRequest;

// A command line that cannot be run: the message for the user.
struct MeasureUsageError {
    std::string message;
};

using ParsedMeasure = std::variant<MeasureOptions, MeasureRequest, MeasureUsageError>;

// Reads brindle-measure's arguments (without the program's name).
ParsedMeasure ParseMeasureArguments(const std::vector<std::string>& arguments);

// The complete recipe of the run measured, every key given (zoom 1): it
// measures the same again, and brindle-render draws the run. For a random
// row, its seed must have been fixed first.
Recipe RecipeOf(const MeasureOptions& options);

extern const char* const MeasureUsage;

}  // namespace brindle
