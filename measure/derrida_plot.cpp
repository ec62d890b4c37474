/*
 * Measures a rule's Derrida plot from the program's options and writes it as CSV, or its slope
 * alone. The options are first reduced to the pairs to draw and the cell counts to flip; each
 * count is then measured and written in turn. All three functions read options.derrida unchecked,
 * so it must be set.
 */
#include "measure/derrida_plot.h"

namespace brindle {

DerridaPairs DerridaPairsOf(const MeasureOptions& options) {
    DerridaPairs pairs;
    pairs.rule = options.rule;
    pairs.width = options.width;
    pairs.edges = options.edges;
    pairs.steps = options.derrida->steps;
    pairs.samples = options.derrida->samples;
    pairs.seed = options.firstRow.seed;
    return pairs;
}

std::vector<int> DerridaCellsOf(const MeasureOptions& options) {
    if (!options.derrida->distances) return DefaultDerridaCells(options.width);
    std::vector<int> cells;
    for (const double distance : *options.derrida->distances) cells.push_back(DerridaCells(distance, options.width));
    return cells;
}

int WriteDerridaPlot(const MeasureOptions& options, BlockOutput& out) {
    const DerridaPairs pairs = DerridaPairsOf(options);
    if (options.derrida->slopeOnly) {
        // The slope is computed from the pairs alone; distances given in the options play no part.
        out.Fixed6(DerridaCoefficient(pairs).slope);
        out.Text("\n");
        return out.Flush();
    }
    out.Text("distance,after\n");
    for (const int cells : DerridaCellsOf(options)) {
        const DerridaPoint point = DerridaPointAt(pairs, cells);
        out.Fixed6(point.before);
        out.Text(",");
        out.Fixed6(point.after);
        out.Text("\n");
        // Flushing here shows each point before the next is measured, and ends the measuring once
        // the output fails.
        if (const int cause = out.Flush(); cause != 0) return cause;
    }
    return 0;
}

}  // namespace brindle
