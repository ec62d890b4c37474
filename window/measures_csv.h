#pragma once

#include <cstdio>

#include "window/measure_history.h"

namespace brindle {

// The history as brindle-measure writes a run's measures: the header
// "generation,live,density,entropy", with ",difference" when a column is
// flipped, then a line for each generation held, density and entropy with
// six digits after the point whatever the locale, every line ending in
// "\n". A generation held without a difference leaves that field empty.
// Returns 0 or the errno-style cause of a failed write.
int WriteMeasuresCsv(std::FILE* file, const MeasureHistory& history);

}  // namespace brindle
