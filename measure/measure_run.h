#pragma once

#include "measure/block_output.h"
#include "measure/options.h"

namespace brindle {

// The table brindle-measure writes: the header
// "generation,live,density,entropy" (and ",difference" with a flip), then
// a line for each of the generations 0 .. N-1. Stops at the output's first
// failure; returns 0 or its cause. The options' seed is the one used.
int WriteMeasureTable(const MeasureOptions& options, BlockOutput& out);

// The run's cycle line: "transient T period P", or "none within N
// generations" when row T+P is not among them. Edges other than open.
int WriteCycleLine(const MeasureOptions& options, BlockOutput& out);

}  // namespace brindle
