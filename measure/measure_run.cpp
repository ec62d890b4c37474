/*
 * Steps a two-state cellular automaton row by row and turns its rows into numbers: a table of live
 * count, density and entropy, the cycle the rows fall into, or averages of the columns' states
 * over time. FirstRing builds the starting row for each of these, and FirstRun adds the flipped
 * twin, which only the table uses. MeasureRun hands out the generations in order, one engine step
 * at a time or, where MeasureThreads gives more than one thread, through MeasureBlocks. RunCycle
 * and RunSeries step an engine of their own. The Write functions print the results and return what
 * the output's Flush gives.
 */
#include "measure/measure_run.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/banded_run.h"
#include "core/bit_ring.h"
#include "core/line_engine.h"
#include "core/line_measures.h"
#include "core/measures.h"
#include "core/pair_counts.h"
#include "core/whole_line_run.h"
#include "export/measure_csv.h"

namespace brindle {

namespace {

// The run's first row on its ring. Open edges keep the line outside as far
// as the generations measured look: each row's measures read the cells
// beside it, as one more step would.
BitRing FirstRing(const MeasureOptions& options) {
    BitRing ring(options.width, options.edges);
    // The last row measured is generation + generations - 1, and measuring it reads one step
    // further. With generation 10 and generations 5 the last row is 14 and the ring looks ahead
    // 15.
    ring.LookAhead(options.generation + options.generations);
    ring.SetCells(FirstRowCells(options.firstRow, options.width));
    return ring;
}

// The run, and with a flip its twin from the flip's generation on.
LineEngine FirstRun(const MeasureOptions& options) {
    LineEngine run(FirstRing(options), options.rule);
    // The first row is passed along with the width because a random flip draws its columns from
    // the run's seed.
    if (options.flip)
        run.SetFlip({FlipColumns(*options.flip, options.width, options.firstRow), options.flip->generation});
    return run;
}

void WriteFixed6(BlockOutput& out, double value) {
    char digits[48];
    // to_chars writes no terminating zero, so the text ends at the pointer it returns. With six
    // decimals and the point, 48 characters leave 41 for the whole part, far more than an average
    // in bits needs.
    out.Text({digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr});
}

// A band's pair counts of a row, and the row's end cells where the band
// holds them.
struct BandPairs {
    PairCounts pairs;
    // Set only by the band holding the row's first word or its last; in other bands they stay
    // false and are not read.
    bool first = false, last = false;
};

// The measures of the rows after `line`, `generations` of them, a block at a
// time on the threads, each band counting its cells' pairs as it makes
// them, handed to `see` in order from generation `first` on until it
// returns false.
void MeasureBlocks(const MeasureOptions& options, const BitRing& line, std::int64_t first, std::int64_t generations,
                   int threads, const std::function<bool(const MeasurePoint& point)>& see) {
    BandedRun run(line, options.rule, PlanBandedRun(options.width, threads, generations, sizeof(BandPairs), false));
    const EntropyTerms terms(options.width);
    const std::size_t lastWord = run.WordsPerRow();
    const auto most = static_cast<std::size_t>(run.BlockGenerations());
    // Band by band, so that no two bands write one cache line but at the
    // ends of their stretches.
    std::vector<BandPairs> counted(static_cast<std::size_t>(run.Bands()) * most);
    // The last block may be short: 10 generations in blocks of 4 go as 4, 4 and 2. Slots are still
    // spaced by the full block size, and each one read has been written anew in the same block.
    for (std::int64_t done = 0; done < generations;) {
        const int block = static_cast<int>(std::min<std::int64_t>(generations - done, run.BlockGenerations()));
        run.StepBlock(block, [&](const BandedRun::BandRow& part) {
            // The row's last word may be partly filled, so the band's end is cut at the width. At
            // width 100, a band of word 1 alone has min(128, 100) - 64 = 36 cells.
            const int cells = static_cast<int>(
                std::min<std::size_t>(64 * part.endWord, static_cast<std::size_t>(options.width)) - 64 * part.firstWord);
            BandPairs& band = counted[static_cast<std::size_t>(part.band) * most + static_cast<std::size_t>(part.k)];
            band.pairs = CountPairs(part.words, cells, part.before, part.after);
            if (part.firstWord == 0) band.first = PackedCell(part.words, 0);
            if (part.endWord == lastWord) band.last = PackedCell(part.words, cells - 1);
        });
        // The bands' counts simply add up to the row's, since each band was given the cells just
        // before and after it and so counted the pairs across its borders.
        for (int k = 0; k < block; ++k) {
            PairCounts pairs;
            for (int b = 0; b < run.Bands(); ++b) {
                const PairCounts& part = counted[static_cast<std::size_t>(b) * most + static_cast<std::size_t>(k)].pairs;
                pairs.c += part.c;
                pairs.lc += part.lc;
                pairs.lr += part.lr;
                pairs.lcr += part.lcr;
            }
            const bool firstCell = counted[static_cast<std::size_t>(k)].first;
            const bool lastCell = counted[static_cast<std::size_t>(run.Bands() - 1) * most + static_cast<std::size_t>(k)].last;
            // The end cells come from band 0 and the last band. They are needed because some edges
            // derive the cell beyond an end from the row itself, as a ring or a mirror does.
            const CellsBeyond beyond = CellsBeyondEnds(options.edges, firstCell, lastCell);
            const RowMeasures measures =
                MeasureRowFromPairs(pairs, options.width, firstCell, lastCell, beyond.left, beyond.right, &terms);
            // Rows are numbered from `first`: with first 1, done 4 and k 2 this is generation 7.
            // Stopping here drops the rest of a block already stepped.
            if (!see({first + done + k, measures.live, measures.density, measures.entropy, std::nullopt})) return;
        }
        done += block;
    }
}

}  // namespace

// MeasureRun and MeasureMemoryRefusal both ask here, so the refusal is judged for the same number
// of threads the run then uses. The plan may settle on fewer threads than RunThreads offers.
int MeasureThreads(const MeasureOptions& options) {
    const int threads = RunThreads(options.width, options.generations, options.threads);
    if (threads == 1 || options.edges == Edges::Open || options.flip || options.cycle || options.summary ||
        options.derrida || options.wholeLine)
        return 1;
    return PlanBandedRun(options.width, threads, options.generations).threads;
}

std::optional<std::string> MeasureMemoryRefusal(const MeasureOptions& options) {
    const int threads = MeasureThreads(options);
    if (threads == 1) return std::nullopt;
    return BandedRunRefusal(PlanBandedRun(options.width, threads, options.generations));
}

void MeasureRun(const MeasureOptions& options,
                const std::function<bool(const MeasurePoint& point, const WholeLine* line)>& see,
                const std::function<void(std::int64_t stepped)>& stepped) {
    LineEngine run = FirstRun(options);
    // Open edges: the whole line beside the run, stepped on its own.
    std::optional<WholeLineRun> whole;
    // The other edges need no second run, as there the row is the whole line and WholeLineOf reads
    // it directly. The copy has to be taken before the run is stepped, so that both start from
    // generation 0.
    if (options.wholeLine && options.edges == Edges::Open) {
        whole.emplace(run.Line(), options.rule);
        // The run itself has not moved yet, so the progress told is 0. The call still matters, as
        // it gives `stepped` its chance to throw during a long approach.
        whole->StepOn(options.generation, {}, [&] {
            if (stepped) stepped(0);
        });
    }
    run.StepOn(options.generation, {}, stepped);
    const bool difference = options.flip.has_value();
    const EntropyTerms terms(run.Line().Width());
    if (const int threads = MeasureThreads(options); threads > 1) {
        // MeasureBlocks starts with the row after the one it is given, so the starting row is
        // measured here and one generation fewer is left for the blocks.
        const RowMeasures measures = MeasureRow(run.Line(), &terms);
        if (!see({options.generation, measures.live, measures.density, measures.entropy, std::nullopt}, nullptr))
            return;
        MeasureBlocks(options, run.Line(), options.generation + 1, options.generations - 1, threads,
                      [&](const MeasurePoint& point) { return see(point, nullptr); });
        return;
    }
    for (std::int64_t generation = 0; generation < options.generations; ++generation) {
        // Stepping comes before measuring, except for the first row, so N rows take N - 1 steps.
        // The whole line moves in the same place to stay on the run's generation.
        if (generation > 0) {
            run.Step();
            if (whole) whole->StepOn(1);
        }
        const RowMeasures measures = MeasureRow(run.Line(), &terms);
        MeasurePoint point{options.generation + generation, measures.live, measures.density, measures.entropy,
                           std::nullopt};
        if (difference) point.difference = run.Difference();
        std::optional<WholeLine> line;
        if (options.wholeLine) line = whole ? whole->Measures() : WholeLineOf(run.Line());
        // The pointer is to this turn's local value, so `see` must not keep it after it returns.
        if (!see(point, line ? &*line : nullptr)) return;
    }
}

// Starts from FirstRing rather than FirstRun, so a flip in the options has no effect on the cycle.
std::optional<Cycle> RunCycle(const MeasureOptions& options, const std::function<void(std::int64_t steps)>& working) {
    LineEngine run(FirstRing(options), options.rule);
    run.StepOn(options.generation, {}, working);
    const BitRing ring = run.TakeLine();
    std::function<void(std::int64_t)> searched;
    // The search counts its steps from 0, so those already taken are added to keep the progress
    // rising. Without `working` the function stays empty.
    if (working) searched = [&](std::int64_t steps) { working(options.generation + steps); };
    auto cycle = FindCycle(ring, options.rule, options.generations, searched);
    // FindCycle counts from the ring it was given. With generation 100 and a transient of 20 found
    // there, the result is 120.
    if (cycle) cycle->transient += options.generation;
    return cycle;
}

int WriteMeasureTable(const MeasureOptions& options, BlockOutput& out) {
    const bool difference = options.flip.has_value();
    out.Text(MeasureCsvHeader(difference, options.wholeLine));
    std::string line;
    // One string is reused for all the lines. Returning false after a failed write ends the run
    // early instead of stepping generations nobody can receive.
    MeasureRun(options, [&](const MeasurePoint& point, const WholeLine* whole) {
        line.clear();
        AppendMeasureCsvLine(line, point, difference, whole);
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
        // This number counts from the starting generation, whereas the transient above counts from
        // generation 0.
        out.Whole(options.generations);
        out.Text(" generations");
    }
    out.Text("\n");
    return out.Flush();
}

ColumnSeries RunSeries(const MeasureOptions& options, const std::function<void(std::int64_t stepped)>& stepped) {
    LineEngine run(FirstRing(options), options.rule);
    run.StepOn(options.generation, {}, stepped);
    ColumnSeries series(run.Line().Width(), 1);
    for (std::int64_t generation = 0; generation < options.generations; ++generation) {
        // As in MeasureRun, the starting row is seen before any step, so the series covers exactly
        // `generations` rows.
        if (generation > 0) run.Step();
        series.See(run.Line().Words());
    }
    return series;
}

int WriteSummaryLines(const MeasureOptions& options, BlockOutput& out) {
    const ColumnSeries series = RunSeries(options);
    out.Text("cell_entropy ");
    WriteFixed6(out, series.AverageCellEntropy());
    out.Text("\nmutual_information ");
    WriteFixed6(out, series.AverageMutualInformation());
    out.Text("\n");
    return out.Flush();
}

}  // namespace brindle
