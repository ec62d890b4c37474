/*
 * Turns a line of key=value words into a Recipe or the first error met, and writes a Recipe back
 * as such a line. ParseRecipe reads word by word into a Reading, and CheckTogether then settles
 * the values whose bounds depend on other keys, so the keys may come in any order. The flip has
 * its own small text form, read by ParseFlip and written by FlipText, and FlipColumns turns it
 * into the columns to flip.
 */
#include "core/recipe.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>

#include "core/shortened_text.h"
#include "core/uniform_below.h"
#include "core/whole_number.h"

namespace brindle {

namespace {

// The keys a line has only when they are set.
constexpr std::string_view WrapName = "wrap", FlipName = "flip";

RecipeError BadValue(std::string_view name, std::string_view what, std::string_view value) {
    return {"recipe: " + QuotedValue(name) + " must be " + std::string(what) + ", not " + QuotedValue(value)};
}

RecipeError BadValue(RecipeKey key, std::string_view what, std::string_view value) {
    return BadValue(RecipeKeyName(key), what, value);
}

template <class Number>
std::string WholeRange(Number low, Number high) {
    return "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

// Leaves `into` untouched when the value is refused. Both bounds and the target must agree on one
// type, so callers name it where a plain literal would be deduced as int.
template <class Number>
std::optional<RecipeError> ReadNumber(RecipeKey key, std::string_view value, Number low, Number high, Number& into) {
    const auto number = ParseWholeNumber(value, low, high);
    if (!number) return BadValue(key, WholeRange(low, high), value);
    into = *number;
    return std::nullopt;
}

// A pattern is taken only when ParsePattern gives back exactly the text it was given, so one that
// it would alter on the way is refused rather than quietly changed.
std::optional<RecipeError> ReadStart(std::string_view value, FirstRow& row) {
    if (value == "single") {
        row.mode = FirstRow::Mode::SingleCell;
    } else if (value == "random") {
        row.mode = FirstRow::Mode::Random;
    } else if (const auto pattern = ParsePattern(value); pattern && *pattern == value) {
        row.mode = FirstRow::Mode::Pattern;
        row.pattern = *pattern;
    } else {
        return BadValue(RecipeKey::Start, "single, random or a pattern of 0 and 1", value);
    }
    return std::nullopt;
}

// A line being read: the recipe so far, and what is checked once the
// whole line is known.
struct Reading {
    Recipe recipe;
    // The upper bound for the generations key, handed in by ParseRecipe's caller.
    std::int64_t mostGenerations;
    // Like `generation` below, a view into the line being read, so it is valid only as long as
    // that text is.
    std::optional<std::string_view> flip;  // as written: its column's bound is the line's width
    std::string_view generation;           // as written: open edges reach further
};

// Sets the key's value in recipe, or says why it cannot be.
std::optional<RecipeError> ReadValue(RecipeKey key, std::string_view value, Reading& reading) {
    Recipe& recipe = reading.recipe;
    switch (key) {
        case RecipeKey::Rule:
            return ReadNumber(key, value, 0, 255, recipe.rule);
        case RecipeKey::Width:
            return ReadNumber(key, value, 1, MaxRunWidth, recipe.width);
        case RecipeKey::Edges:
            if (const auto edges = ParseEdges(value)) {
                recipe.edges = *edges;
                return std::nullopt;
            }
            return BadValue(key, "ring, dead, live, mirror or open", value);
        case RecipeKey::Start:
            return ReadStart(value, recipe.firstRow);
        case RecipeKey::Density:
            return ReadNumber(key, value, FirstRow::MinDensity, FirstRow::MaxDensity, recipe.firstRow.density);
        case RecipeKey::Seed:
            return ReadNumber<std::uint64_t>(key, value, 0, UINT64_MAX, recipe.firstRow.seed);
        case RecipeKey::Generation:
            // Accepted unread here, since edges may come later in the line; CheckTogether parses
            // it.
            reading.generation = value;
            return std::nullopt;
        case RecipeKey::Generations:
            return ReadNumber<std::int64_t>(key, value, 1, reading.mostGenerations, recipe.generations);
        case RecipeKey::Zoom:
            return ReadNumber(key, value, 1, MaxRunZoom, recipe.zoom);
    }
    return std::nullopt;
}

// Names must match exactly, case included. Wrap and flip are not among these keys, so ReadWord
// tests for them by name.
std::optional<RecipeKey> KeyNamed(std::string_view name) {
    for (const RecipeKey key : AllRecipeKeys)
        if (RecipeKeyName(key) == name) return key;
    return std::nullopt;
}

// Reads wrap, or keeps flip's text to be read once the width is known.
std::optional<RecipeError> ReadSetKey(std::string_view name, std::string_view value, Reading& reading) {
    // ReadWord has refused other names by now, so what is not flip is wrap.
    if (name == FlipName) {
        reading.flip = value;
        return std::nullopt;
    }
    // The least wrap is 1, which lets a wrap above 0 stand for "given" in ReadWord, CheckTogether
    // and FormatRecipe.
    const auto wrap = ParseWholeNumber<int>(value, 1, MaxRunGenerations);
    if (!wrap) return BadValue(name, WholeRange<std::int64_t>(1, MaxRunGenerations), value);
    reading.recipe.wrap = *wrap;
    return std::nullopt;
}

// Reads one key=value word into the recipe.
std::optional<RecipeError> ReadWord(std::string_view word, Reading& reading) {
    const std::size_t equals = word.find('=');
    // Without an '=' the position is npos and the name is the whole word, so a misspelt key is
    // reported as unknown before its missing value is.
    const std::string_view name = word.substr(0, equals);
    const auto key = KeyNamed(name);
    if (!key && name != WrapName && name != FlipName) return RecipeError{"recipe: unknown key " + QuotedValue(name)};
    // Must come before the value is cut out: npos + 1 is 0, and the whole word would pass for its
    // own value.
    if (equals == std::string_view::npos) return RecipeError{"recipe: " + QuotedValue(name) + " needs '=' and a value"};
    const bool twice = key ? reading.recipe.Gives(*key) : name == WrapName ? reading.recipe.wrap > 0 : !!reading.flip;
    if (twice) return RecipeError{"recipe: " + QuotedValue(name) + " is given twice"};
    const std::string_view value = word.substr(equals + 1);
    if (!key) return ReadSetKey(name, value, reading);
    // Marked as given so that a second one is caught, and so that CheckTogether can tell a key in
    // the line from a default.
    reading.recipe.Give(*key);
    return ReadValue(*key, value, reading);
}

// What only the whole line tells: the flip's column against the width, the
// generations against the wrap, the generation against the edges.
std::optional<RecipeError> CheckTogether(Reading& reading) {
    Recipe& recipe = reading.recipe;
    if (recipe.Gives(RecipeKey::Generation)) {
        // The bound depends on the edges, which are final only now: edges=open counts even when it
        // follows the generation.
        const std::int64_t most = recipe.edges == Edges::Open ? MaxOpenStartGeneration : MaxStartGeneration;
        if (auto error =
                ReadNumber<std::int64_t>(RecipeKey::Generation, reading.generation, 0, most, recipe.generation))
            return error;
    }
    if (reading.flip) {
        // With no width in the line, the columns are held only to the widest run there can be;
        // FlipColumns later works with the width it is passed.
        const int width = recipe.Gives(RecipeKey::Width) ? recipe.width : MaxRunWidth;
        recipe.flip = ParseFlip(*reading.flip, width);
        if (!recipe.flip) return BadValue(FlipName, FlipRange(width), *reading.flip);
    }
    // Compared only when the line gives both, so a default number of generations is not held
    // against a wrap.
    if (recipe.wrap > 0 && recipe.Gives(RecipeKey::Generations) && recipe.generations > recipe.wrap)
        return BadValue(RecipeKey::Generations, WholeRange(1, recipe.wrap) + " (the 'wrap')",
                        std::to_string(recipe.generations));
    return std::nullopt;
}

// The reverse of ReadStart: a pattern is written as its own digits.
std::string StartText(const FirstRow& row) {
    switch (row.mode) {
        case FirstRow::Mode::SingleCell:
            return "single";
        case FirstRow::Mode::Random:
            return "random";
        case FirstRow::Mode::Pattern:
            return row.pattern;
    }
    return {};
}

std::string ValueText(const Recipe& recipe, RecipeKey key) {
    switch (key) {
        case RecipeKey::Rule:
            return std::to_string(recipe.rule);
        case RecipeKey::Width:
            return std::to_string(recipe.width);
        case RecipeKey::Edges:
            return std::string(EdgesName(recipe.edges));
        case RecipeKey::Start:
            return StartText(recipe.firstRow);
        case RecipeKey::Density:
            return std::to_string(recipe.firstRow.density);
        case RecipeKey::Seed:
            return std::to_string(recipe.firstRow.seed);
        case RecipeKey::Generation:
            return std::to_string(recipe.generation);
        case RecipeKey::Generations:
            return std::to_string(recipe.generations);
        case RecipeKey::Zoom:
            return std::to_string(recipe.zoom);
    }
    return {};
}

}  // namespace

// Random cells are drawn by a partial Fisher-Yates shuffle of the columns,
// from a generator of their own seeded from the run's seed, so that they
// are not the cells the random first row drew live; the same on every
// platform (UniformBelow).
std::vector<int> FlipColumns(const FlipAt& flip, int width, const FirstRow& first) {
    // No random cells means that the columns were listed, and they are returned as they stand.
    if (flip.randomCells == 0) return flip.columns;
    constexpr std::uint64_t OwnStream = 0x666c697063656c6cULL;
    // The seed counts only when the first row is random. With other starts, the same width and
    // number of cells give the same columns whatever the seed.
    std::mt19937_64 draw((first.mode == FirstRow::Mode::Random ? first.seed : 0) ^ OwnStream);
    std::vector<int> columns(static_cast<std::size_t>(width));
    std::iota(columns.begin(), columns.end(), 0);
    // The flip may ask for more cells than this width has, as it can be parsed against a wider
    // bound; then each column is flipped.
    const int cells = std::min(flip.randomCells, width);
    for (int k = 0; k < cells; ++k) {
        // Picks among the columns not yet drawn, so none comes twice: with width 5 and k = 2, a
        // number below 3 is added to 2, giving position 2, 3 or 4.
        const auto pick = k + static_cast<int>(UniformBelow(draw, static_cast<std::uint64_t>(width - k)));
        std::swap(columns[static_cast<std::size_t>(k)], columns[static_cast<std::size_t>(pick)]);
    }
    columns.resize(static_cast<std::size_t>(cells));
    // The draws come in random order; sorting puts them in ascending order, as ParseFlip leaves
    // listed columns.
    std::sort(columns.begin(), columns.end());
    return columns;
}

// Columns 3 and 7 at generation 20 become "3,7@20", and five random cells at generation 0 become
// "random:5", since generation 0 is left unsaid.
std::string FlipText(const FlipAt& flip) {
    std::string text;
    if (flip.randomCells > 0) {
        text = "random:" + std::to_string(flip.randomCells);
    } else {
        for (const int column : flip.columns) text += (text.empty() ? "" : ",") + std::to_string(column);
    }
    if (flip.generation != 0) text += "@" + std::to_string(flip.generation);
    return text;
}

// Reads "7,3@20" as columns 3 and 7 at generation 20. The part before the first '@' names the
// cells and the part after it the generation; with no '@' the generation keeps its default.
std::optional<FlipAt> ParseFlip(std::string_view text, int width) {
    constexpr std::string_view Random = "random:";
    const std::size_t at = text.find('@');
    std::string_view cells = text.substr(0, at);
    FlipAt flip;
    if (cells.starts_with(Random)) {
        // At least 1, because a randomCells of 0 stands for listed columns.
        const auto count = ParseWholeNumber(cells.substr(Random.size()), 1, width);
        if (!count) return std::nullopt;
        flip.randomCells = *count;
    } else {
        for (;;) {
            const std::size_t comma = cells.find(',');
            const auto column = ParseWholeNumber(cells.substr(0, comma), 0, width - 1);
            if (!column) return std::nullopt;
            flip.columns.push_back(*column);
            if (comma == std::string_view::npos) break;
            cells = cells.substr(comma + 1);
        }
        // Sorting brings equal columns side by side, where adjacent_find sees them: 3,7,3 becomes
        // 3,3,7 and is refused. It also makes "7,3" and "3,7" the same flip.
        std::sort(flip.columns.begin(), flip.columns.end());
        if (std::adjacent_find(flip.columns.begin(), flip.columns.end()) != flip.columns.end()) return std::nullopt;
    }
    if (at == std::string_view::npos) return flip;
    const auto generation = ParseWholeNumber<std::int64_t>(text.substr(at + 1), 0, MaxFlipGeneration);
    if (!generation) return std::nullopt;
    flip.generation = *generation;
    return flip;
}

// Describes what ParseFlip accepts at this width, so the bounds here have to change along with the
// ones there.
std::string FlipRange(int width) {
    return "X, X,Y,... (columns from 0 to " + std::to_string(width - 1) + ", each once) or random:D (D from 1 to " +
           std::to_string(width) + "), then @G for a generation G from 0 to " + std::to_string(MaxFlipGeneration);
}

std::variant<Recipe, RecipeError> ParseRecipe(std::string_view line, std::int64_t mostGenerations) {
    // Tabs and line ends are trimmed from the ends alone. Between words only a space separates, so
    // a tab there becomes part of a word.
    constexpr std::string_view Around = " \t\r\n";
    const std::size_t first = line.find_first_not_of(Around);
    if (first == std::string_view::npos) return RecipeError{"recipe: the line has no keys"};
    // For "  rule=30 " the first kept position is 2 and the last 8, so 8 - 2 + 1 = 7 characters
    // remain.
    line = line.substr(first, line.find_last_not_of(Around) - first + 1);
    Reading reading{.recipe = {}, .mostGenerations = mostGenerations, .flip = std::nullopt, .generation = {}};
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        if (auto error = ReadWord(line.substr(0, space), reading)) return std::move(*error);
        // Skips a run of spaces. After the last word `space` is npos, the search from there finds
        // nothing, and the line becomes empty, which ends the loop.
        const std::size_t next = line.find_first_not_of(' ', space);
        line = next == std::string_view::npos ? std::string_view{} : line.substr(next);
    }
    if (auto error = CheckTogether(reading)) return std::move(*error);
    return std::move(reading.recipe);
}

// Writes the keys of AllRecipeKeys whether or not they were given, so the line does not lean on
// defaults. Wrap and flip have no value that means "unset" in a line, so they appear only when
// set.
std::string FormatRecipe(const Recipe& recipe) {
    std::string line;
    for (const RecipeKey key : AllRecipeKeys) {
        if (!line.empty()) line += ' ';
        line += RecipeKeyName(key);
        line += '=';
        line += ValueText(recipe, key);
    }
    if (recipe.wrap > 0) line += " " + std::string(WrapName) + "=" + std::to_string(recipe.wrap);
    if (recipe.flip) line += " " + std::string(FlipName) + "=" + FlipText(*recipe.flip);
    return line;
}

}  // namespace brindle
