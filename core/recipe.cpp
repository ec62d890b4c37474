#include "core/recipe.h"

#include <optional>

#include "core/shortened_text.h"
#include "core/whole_number.h"

namespace brindle {

namespace {

RecipeError BadValue(RecipeKey key, std::string_view what, std::string_view value) {
    return {"recipe: " + QuotedValue(RecipeKeyName(key)) + " must be " + std::string(what) + ", not " +
            QuotedValue(value)};
}

template <class Number>
std::optional<RecipeError> ReadNumber(RecipeKey key, std::string_view value, Number low, Number high, Number& into) {
    const auto number = ParseWholeNumber(value, low, high);
    if (!number)
        return BadValue(key, "a whole number from " + std::to_string(low) + " to " + std::to_string(high), value);
    into = *number;
    return std::nullopt;
}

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

// Sets the key's value in recipe, or says why it cannot be.
std::optional<RecipeError> ReadValue(RecipeKey key, std::string_view value, Recipe& recipe) {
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
            return ReadNumber<std::int64_t>(key, value, 0, MaxStartGeneration, recipe.generation);
        case RecipeKey::Generations:
            return ReadNumber<std::int64_t>(key, value, 1, MaxRunGenerations, recipe.generations);
        case RecipeKey::Zoom:
            return ReadNumber(key, value, 1, MaxRunZoom, recipe.zoom);
    }
    return std::nullopt;
}

std::optional<RecipeKey> KeyNamed(std::string_view name) {
    for (const RecipeKey key : AllRecipeKeys)
        if (RecipeKeyName(key) == name) return key;
    return std::nullopt;
}

// Reads one key=value word into recipe.
std::optional<RecipeError> ReadWord(std::string_view word, Recipe& recipe) {
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const auto key = KeyNamed(name);
    if (!key) return RecipeError{"recipe: unknown key " + QuotedValue(name)};
    if (equals == std::string_view::npos) return RecipeError{"recipe: " + QuotedValue(name) + " needs '=' and a value"};
    if (recipe.Gives(*key)) return RecipeError{"recipe: " + QuotedValue(name) + " is given twice"};
    recipe.Give(*key);
    return ReadValue(*key, word.substr(equals + 1), recipe);
}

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

std::variant<Recipe, RecipeError> ParseRecipe(std::string_view line) {
    constexpr std::string_view Around = " \t\r\n";
    const std::size_t first = line.find_first_not_of(Around);
    if (first == std::string_view::npos) return RecipeError{"recipe: the line has no keys"};
    line = line.substr(first, line.find_last_not_of(Around) - first + 1);
    Recipe recipe;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        if (auto error = ReadWord(line.substr(0, space), recipe)) return std::move(*error);
        const std::size_t next = line.find_first_not_of(' ', space);
        line = next == std::string_view::npos ? std::string_view{} : line.substr(next);
    }
    return recipe;
}

std::string FormatRecipe(const Recipe& recipe) {
    std::string line;
    for (const RecipeKey key : AllRecipeKeys) {
        if (!line.empty()) line += ' ';
        line += RecipeKeyName(key);
        line += '=';
        line += ValueText(recipe, key);
    }
    return line;
}

}  // namespace brindle
