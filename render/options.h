#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/edges.h"
#include "core/first_row.h"
#include "core/recipe.h"
#include "export/bit_picture.h"
#include "export/run_arguments.h"

namespace brindle {

inline constexpr int MaxRenderWidth = MaxRunWidth;
inline constexpr std::int64_t MaxRenderGenerations = MaxRunGenerations;
inline constexpr int MaxRenderZoom = MaxRunZoom;
// The most cells an SVG picture may have (1024 x 1024, say). Each row's run
// of live cells is an element of its own, up to (width + 1) / 2 a row;
// librsvg, which most Linux viewers draw SVG with, loads no document of more
// than a million elements, and browsers crawl long before.
inline constexpr std::int64_t MaxSvgCells = std::int64_t{1} << 20;
// The most rectangles of live cells an SVG picture may need: a million
// elements less a thousand for the document, its background and its grid's
// paths (under 300). Only a picture one cell wide can need more than its
// cells allow.
inline constexpr std::int64_t MaxSvgRuns = 1000000 - 1000;

// A render as the command line asks for it.
struct RenderOptions {
    int rule = 0;
    std::string output;  // "-" for standard output
    BitPictureFormat format = BitPictureFormat::Pbm;
    int width = DefaultRunWidth;
    std::int64_t generation = 0;  // the first generation drawn; those before it are stepped, not drawn
    std::int64_t generations = DefaultRunGenerations;
    int zoom = 1;
    FirstRow firstRow;  // its seed only meaningful when seedGiven
    bool seedGiven = false;
    Edges edges = Edges::Ring;
    bool grid = false;  // SVG only: lines between the cells
    // A recipe's wrap: the picture is `wrap` rows high, generation g on row
    // g mod wrap (0: none, one row a generation from the first).
    int wrap = 0;
    // A recipe's flip, kept for the recipe the picture carries; the
    // picture shows the run itself.
    std::optional<FlipAt> flip;
    // The threads the picture is made on (--threads); 0: DefaultThreads().
    // Not the recipe's: the picture is the same on any.
    int threads = 0;
};

// The rows of cells the picture has: `wrap`, or one a generation.
inline std::int64_t PictureRows(const RenderOptions& options) {
    return options.wrap > 0 ? options.wrap : options.generations;
}

// What the command line asks for instead of a render.
using RenderRequest = ProgramRequest;

// A command line that cannot be run: the message for the user.
struct RenderUsageError {
    std::string message;
};

using ParsedRender = std::variant<RenderOptions, RenderRequest, RenderUsageError>;

// Reads brindle-render's arguments (without the program's name). A
// --recipe line sets what its keys give (RULE may then be left out); the
// other options and an explicit RULE override its keys wherever they stand.
ParsedRender ParseRenderArguments(const std::vector<std::string>& arguments);

// The complete recipe of what the options draw, every key given: it draws
// the same again. For a random row, its seed must have been fixed first.
Recipe RecipeOf(const RenderOptions& options);

extern const char* const RenderUsage;

}  // namespace brindle
