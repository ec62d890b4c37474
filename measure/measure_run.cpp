#include "measure/measure_run.h"

#include <optional>
#include <string>

#include "core/bit_ring.h"
#include "core/measures.h"
#include "export/measure_csv.h"

namespace brindle {

namespace {

// The run's first row on its ring. Open edges keep the line outside as far
// as the generations measured look: each row's measures read the cells
// beside it, as one more step would.
// The run is stepped to the generation the table starts at.
BitRing FirstRing(const MeasureOptions& options, std::optional<int> flip = std::nullopt) {
    BitRing ring(options.width, options.edges);
    ring.LookAhead(options.generation + options.generations);
    ring.SetCells(FirstRowCells(options.firstRow, options.width));
    if (flip) ring.SetCell(*flip, !ring.Cell(*flip));
    for (std::int64_t g = 0; g < options.generation; ++g) ring.Step(options.rule);
    return ring;
}


}  // namespace

int WriteMeasureTable(const MeasureOptions& options, BlockOutput& out) {
    BitRing ring = FirstRing(options);
    std::optional<BitRing> flipped;
    if (options.flip) flipped = FirstRing(options, options.flip);
    out.Text(MeasureCsvHeader(flipped.has_value()));
    std::string line;
    for (std::int64_t generation = 0; generation < options.generations && out.Failure() == 0; ++generation) {
        if (generation > 0) {
            ring.Step(options.rule);
            if (flipped) flipped->Step(options.rule);
        }
        const RowMeasures measures = MeasureRow(ring);
        MeasurePoint point{options.generation + generation, measures.live, measures.density, measures.entropy, std::nullopt};
        if (flipped) point.difference = CountDifferences(ring.Words(), flipped->Words());
        line.clear();
        AppendMeasureCsvLine(line, point, flipped.has_value());
        out.Text(line);
    }
    return out.Flush();
}

int WriteCycleLine(const MeasureOptions& options, BlockOutput& out) {
    const BitRing ring = FirstRing(options);
    if (const auto cycle = FindCycle(ring, options.rule, options.generations)) {
        out.Text("transient ");
        out.Whole(options.generation + cycle->transient);
        out.Text(" period ");
        out.Whole(cycle->period);
    } else {
        out.Text("none within ");
        out.Whole(options.generations);
        out.Text(" generations");
    }
    out.Text("\n");
    return out.Flush();
}

}  // namespace brindle
