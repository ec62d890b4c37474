#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/line_measures.h"
#include "core/measures.h"
#include "core/time_series.h"
#include "measure/block_output.h"
#include "measure/options.h"

namespace brindle {

// The threads the table's rows are measured on: RunThreads's for the
// options', or 1 for open edges (whose line grows at each step), for a
// flip's difference, and for the cycle, the summary and the Derrida plot,
// which are not tables.
int MeasureThreads(const MeasureOptions& options);
// Why the table's threads would need more memory than is available, with
// the figures; none when it fits or runs on one thread.
std::optional<std::string> MeasureMemoryRefusal(const MeasureOptions& options);

// The measures of generations G .. G+N-1 of the run, handed to `see` in
// order until it returns false (the flip's difference with one). `stepped`
// is told now and then how many of the G generations before them are
// behind; it may throw to stop.
// With --whole-line, `line` is the whole line's measures (null otherwise).
void MeasureRun(const MeasureOptions& options,
                const std::function<bool(const MeasurePoint& point, const WholeLine* line)>& see,
                const std::function<void(std::int64_t stepped)>& stepped = {});

// The run's cycle from generation G on, its transient counted from
// generation 0, or none within N generations. Edges other than open.
// `working` is told now and then how many steps are behind (those to
// generation G, then the search's); it may throw to stop.
std::optional<Cycle> RunCycle(const MeasureOptions& options,
                              const std::function<void(std::int64_t steps)>& working = {});

// The table brindle-measure writes: the header
// "generation,live,density,entropy" (and ",difference" with a flip), then
// a line for each of the generations 0 .. N-1. Stops at the output's first
// failure; returns 0 or its cause. The options' seed is the one used.
int WriteMeasureTable(const MeasureOptions& options, BlockOutput& out);

// The run's cycle line: "transient T period P", or "none within N
// generations" when row T+P is not among them. Edges other than open.
int WriteCycleLine(const MeasureOptions& options, BlockOutput& out);

// The time-series measures of generations G .. G+N-1 of the run (N >= 2),
// at distance 1, the rows seen as they are stepped. `stepped` as
// MeasureRun's. The flip is left aside.
ColumnSeries RunSeries(const MeasureOptions& options, const std::function<void(std::int64_t stepped)>& stepped = {});

// The run's summary lines, each to six decimals: "cell_entropy X" and
// "mutual_information X".
int WriteSummaryLines(const MeasureOptions& options, BlockOutput& out);

}  // namespace brindle
