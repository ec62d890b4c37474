#pragma once

#include <vector>

#include "core/derrida.h"
#include "measure/block_output.h"
#include "measure/options.h"

namespace brindle {

// The pairs a Derrida plot of the options draws: their rule, width,
// edges, steps, samples and seed. The options ask for one (derrida set),
// their seed fixed.
DerridaPairs DerridaPairsOf(const MeasureOptions& options);

// The distances it asks for, in cells flipped: those given, rounded, or
// the plot's usual ones.
std::vector<int> DerridaCellsOf(const MeasureOptions& options);

// What brindle-measure --derrida writes: the header "distance,after", then
// a line for each distance, each written once it is measured; or with
// --slope the Derrida coefficient alone on one line. Numbers with six
// digits after the point. Stops at the output's first failure; returns 0
// or its cause.
int WriteDerridaPlot(const MeasureOptions& options, BlockOutput& out);

}  // namespace brindle
