#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/edges.h"
#include "core/first_row.h"
#include "export/bit_picture.h"

namespace brindle {

inline constexpr int MaxRenderWidth = 1 << 20;
inline constexpr std::int64_t MaxRenderGenerations = std::int64_t{1} << 24;
inline constexpr int MaxRenderZoom = 1024;

// A render as the command line asks for it.
struct RenderOptions {
    int rule = 0;
    std::string output;  // "-" for standard output
    BitPictureFormat format = BitPictureFormat::Pbm;
    int width = 372;
    std::int64_t generations = 297;
    int zoom = 1;
    FirstRow firstRow;  // its seed only meaningful when seedGiven
    bool seedGiven = false;
    Edges edges = Edges::Ring;
};

// What the command line asks for instead of a render.
enum class RenderRequest { Help, Version };

// A command line that cannot be run: the message for the user.
struct RenderUsageError {
    std::string message;
};

using ParsedRender = std::variant<RenderOptions, RenderRequest, RenderUsageError>;

// Reads brindle-render's arguments (without the program's name).
ParsedRender ParseRenderArguments(const std::vector<std::string>& arguments);

extern const char* const RenderUsage;

}  // namespace brindle
