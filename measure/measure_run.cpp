#include "measure/measure_run.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/bit_ring.h"
#include "core/measures.h"
#include "core/period_search.h"
#include "export/measure_csv.h"

namespace brindle {

namespace {

// The run's first row on its ring. Open edges keep the line outside as far
// as the generations measured look: each row's measures read the cells
// beside it, as one more step would.
BitRing FirstRing(const MeasureOptions& options) {
    BitRing ring(options.width, options.edges);
    ring.LookAhead(options.generation + options.generations);
    ring.SetCells(FirstRowCells(options.firstRow, options.width));
    return ring;
}

// The run and, once its flip's generation is reached, the flipped run
// beside it, stepped together.
class RunPair {
public:
    explicit RunPair(const MeasureOptions& options)
        : rule_(options.rule), flip_(options.flip), run_(FirstRing(options)) {
        FlipWhenDue();
    }
    void Step() {
        run_.Step(rule_);
        if (flipped_) flipped_->Step(rule_);
        ++generation_;
        FlipWhenDue();
    }
    // Steps `steps` generations on; on any edges but open, once the flip
    // is made (or with none), whole periods of the pair are skipped.
    // `stepped` as MeasureRun's.
    void StepOn(std::int64_t steps, const std::function<void(std::int64_t stepped)>& stepped) {
        constexpr std::int64_t TellEvery = 1024;
        const bool repeats = run_.EdgesKind() != Edges::Open;
        PeriodSearch search;
        bool searching = false;
        for (std::int64_t done = 0; done < steps;) {
            Step();
            ++done;
            if (stepped && done % TellEvery == 0) stepped(done);
            if (!repeats || (flip_ && !flipped_)) continue;
            const std::span<const std::uint64_t> twin =
                flipped_ ? std::span<const std::uint64_t>(flipped_->Words()) : std::span<const std::uint64_t>();
            if (!searching) {
                search.Begin(run_.Words(), twin);
                searching = true;
            } else if (const auto period = search.See(run_.Words(), twin)) {
                const std::int64_t skipped = (steps - done) / *period * *period;
                done += skipped;
                generation_ += skipped;
            }
        }
    }
    const BitRing& Run() const { return run_; }
    // The columns in which the two runs differ: none before the flip.
    int Difference() const { return flipped_ ? CountDifferences(run_.Words(), flipped_->Words()) : 0; }

private:
    void FlipWhenDue() {
        if (!flip_ || generation_ != flip_->generation) return;
        flipped_ = run_;
        flipped_->SetCell(flip_->column, !flipped_->Cell(flip_->column));
    }

    int rule_;
    std::optional<FlipAt> flip_;
    BitRing run_;
    std::optional<BitRing> flipped_;
    std::int64_t generation_ = 0;
};

}  // namespace

void MeasureRun(const MeasureOptions& options, const std::function<bool(const MeasurePoint& point)>& see,
                const std::function<void(std::int64_t stepped)>& stepped) {
    RunPair runs(options);
    runs.StepOn(options.generation, stepped);
    const bool difference = options.flip.has_value();
    const EntropyTerms terms(runs.Run().Width());
    for (std::int64_t generation = 0; generation < options.generations; ++generation) {
        if (generation > 0) runs.Step();
        const RowMeasures measures = MeasureRow(runs.Run(), &terms);
        MeasurePoint point{options.generation + generation, measures.live, measures.density, measures.entropy,
                           std::nullopt};
        if (difference) point.difference = runs.Difference();
        if (!see(point)) return;
    }
}

std::optional<Cycle> RunCycle(const MeasureOptions& options, const std::function<void(std::int64_t steps)>& working) {
    BitRing ring = FirstRing(options);
    StepThroughPeriods(ring, options.rule, options.generation, working);
    std::function<void(std::int64_t)> searched;
    if (working) searched = [&](std::int64_t steps) { working(options.generation + steps); };
    auto cycle = FindCycle(ring, options.rule, options.generations, searched);
    if (cycle) cycle->transient += options.generation;
    return cycle;
}

int WriteMeasureTable(const MeasureOptions& options, BlockOutput& out) {
    const bool difference = options.flip.has_value();
    out.Text(MeasureCsvHeader(difference));
    std::string line;
    MeasureRun(options, [&](const MeasurePoint& point) {
        line.clear();
        AppendMeasureCsvLine(line, point, difference);
        out.Text(line);
        return out.Failure() == 0;
    });
    return out.Flush();
}

int WriteCycleLine(const MeasureOptions& options, BlockOutput& out) {
    if (const auto cycle = RunCycle(options)) {
        out.Text("transient ");
        out.Whole(cycle->transient);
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
