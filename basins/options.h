#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "core/edges.h"
#include "core/predecessors.h"
#include "export/run_arguments.h"

namespace brindle {

// What brindle-basins is asked for.
struct BasinsOptions {
    int rule = 0;
    Edges edges = Edges::Ring;
    // The basin field: every row of this many cells.
    int width = 0;
    bool csv = false;
    // With the field, every kind's statistics (the state space's).
    bool stats = false;
    // Or where each kind's attractor goes when a cell is flipped.
    bool jumps = false;
    // Or the field drawn to this .svg or .png file; empty for the table.
    std::string output;
    bool svg = false;
    // Or the predecessors of this row, at most `limit` of them listed.
    bool predecessors = false;
    // Or the basin of this row.
    bool basinOf = false;
    CellRow row;
    std::size_t limit = 16;
    // The threads the field takes: 0 every core.
    int threads = 0;
};


inline constexpr std::size_t MaxPredecessorsListed = 1000000000;

struct BasinsUsageError {
    std::string message;
};

using ParsedBasins = std::variant<BasinsOptions, ProgramRequest, BasinsUsageError>;

// Reads brindle-basins' arguments (without the program's name).
ParsedBasins ParseBasinsArguments(const std::vector<std::string>& arguments);

extern const char* const BasinsUsage;

}  // namespace brindle
