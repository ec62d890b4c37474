#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/edges.h"
#include "core/first_row.h"

namespace brindle {

// The bounds of a run, the same for a recipe and for brindle-render's
// options.
inline constexpr int MaxRunWidth = 1 << 20;
inline constexpr std::int64_t MaxRunGenerations = std::int64_t{1} << 24;
inline constexpr std::int64_t MaxStartGeneration = std::int64_t{1} << 40;
// The first generation on open edges, which the memoising line reaches:
// a recipe's, brindle-render's, brindle-measure's and the Python module's.
inline constexpr std::int64_t MaxOpenStartGeneration = std::int64_t{1} << 62;
inline constexpr int MaxRunZoom = 1024;
inline constexpr int DefaultRunWidth = WindowWidth;
inline constexpr std::int64_t DefaultRunGenerations = 297;

// The last generation a recipe's picture can show, and so the latest a
// flip can be made at.
inline constexpr std::int64_t MaxFlipGeneration = MaxStartGeneration + MaxRunGenerations - 1;

// The flip the difference is measured from: the other run is the run
// itself up to `generation`; there its row is the run's row with some of
// its cells flipped, and from there both step under the same rule.
// Generation 0 flips cells of the first row. The cells are `columns`
// (each from 0, below the width, once, in increasing order), or with
// `randomCells` that many columns drawn from the run's seed (FlipColumns).
struct FlipAt {
    std::vector<int> columns;
    int randomCells = 0;
    std::int64_t generation = 0;

    // A flip of one cell.
    static FlipAt Cell(int column, std::int64_t generation) { return {{column}, 0, generation}; }
    bool operator==(const FlipAt&) const = default;
};

// The columns `flip` flips in a run of `width` cells whose first row is
// `first`: its own, or its random cells drawn from the first row's seed (0
// for a first row that is not random), the same every time.
std::vector<int> FlipColumns(const FlipAt& flip, int width, const FirstRow& first);

// A flip as a recipe and brindle-measure's --flip write it: the columns
// separated by commas ("3" or "3,7,9") or "random:D", then "@G" when the
// generation is not 0.
std::string FlipText(const FlipAt& flip);
// A flip written as FlipText writes it, its columns in any order but each
// once, from 0 to width - 1, D from 1 to width and G a generation from 0 to
// MaxFlipGeneration, each in digits alone.
std::optional<FlipAt> ParseFlip(std::string_view text, int width);
// What ParseFlip takes, for messages: "X, X,Y,... (columns from 0 to 371,
// each once) or random:D (D from 1 to 372), then @G for a generation G from
// 0 to 1099528404991".
std::string FlipRange(int width);

// The keys every complete line has, in the order FormatRecipe writes them.
// Two more, wrap and flip, are written after them only when set.
enum class RecipeKey { Rule, Width, Edges, Start, Density, Seed, Generation, Generations, Zoom };

inline constexpr std::array<RecipeKey, 9> AllRecipeKeys{
    RecipeKey::Rule, RecipeKey::Width,      RecipeKey::Edges,       RecipeKey::Start, RecipeKey::Density,
    RecipeKey::Seed, RecipeKey::Generation, RecipeKey::Generations, RecipeKey::Zoom,
};

// "rule", "width", ... as a line writes them.
constexpr std::string_view RecipeKeyName(RecipeKey key) {
    constexpr std::string_view names[] = {"rule", "width",      "edges",       "start", "density",
                                          "seed", "generation", "generations", "zoom"};
    return names[static_cast<int>(key)];
}

// One line of text that reproduces a picture anywhere, e.g.
// "rule=110 width=372 edges=ring start=random density=50 seed=42 generation=1000":
// the run (rule, width, edges, first row), the generation the picture
// starts at, how many rows it shows and its zoom; where the rows go (wrap)
// and the flip of a difference, when they are set. Keys missing from a line
// keep brindle-render's defaults; `given` says which of AllRecipeKeys the
// line had, so that a reader can let its own settings stand for the others
// (wrap and flip say themselves whether they were given).
struct Recipe {
    int rule = 0;
    int width = DefaultRunWidth;
    Edges edges = Edges::Ring;
    FirstRow firstRow;  // its density and seed are kept whatever the mode
    std::int64_t generation = 0;
    std::int64_t generations = DefaultRunGenerations;
    int zoom = 1;
    // wrap=H (1 to MaxRunGenerations): the picture is H rows high and
    // generation g is drawn on row g mod H, as the window's picture wraps its
    // history; rows no generation drawn has reached stay dead. 0: none, the
    // generations drawn one under the other from the first.
    int wrap = 0;
    // flip=X@G: the difference's flip, when there is one.
    std::optional<FlipAt> flip;
    std::bitset<AllRecipeKeys.size()> given;

    bool Gives(RecipeKey key) const { return given.test(static_cast<std::size_t>(key)); }
    void Give(RecipeKey key) { given.set(static_cast<std::size_t>(key)); }
    // Whether the random row's seed is fixed, rather than left to be drawn.
    bool SeedGiven() const { return Gives(RecipeKey::Seed); }

    bool operator==(const Recipe&) const = default;
};

// Why a line is not a recipe, naming the key: "recipe: 'rule' must be a
// whole number from 0 to 255, not '300'". Values and key names are quoted
// as they were typed, shortened when long (QuotedValue); a caller that
// prints them on a terminal escapes them.
struct RecipeError {
    std::string message;
};

// Reads a recipe line: key=value words in any order, separated by one or
// more spaces (spaces and tabs, line ends included, around the line are
// ignored). An unknown key, a key given twice, a word without '=' or a bad
// value is an error; a line without any key is one too. `start` is single,
// random or a pattern of 0 and 1; `density` and `seed` are read whatever
// the start, as FormatRecipe writes them. `generations` is from 1 to
// mostGenerations (brindle-measure --cycle, which keeps no rows, takes
// more); a line that gives it and `wrap` has no more generations than
// wrap, and a flip's column is below the line's width when it gives one.
std::variant<Recipe, RecipeError> ParseRecipe(std::string_view line, std::int64_t mostGenerations = MaxRunGenerations);

// The complete line: every key in the order of AllRecipeKeys, whether given
// or not, a pattern start as its 0 and 1, then wrap when it is above 0 and
// flip when there is one. So ParseRecipe(FormatRecipe(r)) is r with every
// key given, and r itself when it gives every key.
std::string FormatRecipe(const Recipe& recipe);

}  // namespace brindle
