// The session's far jumps and steps and the atlas's figures, against the
// packed rows' and the automaton's bare stepping.
#include <benchmark/benchmark.h>

#include <stop_token>

#include "bench/ratio_reporter.h"
#include "core/bit_ring.h"
#include "resources/dialog_templates.h"
#include "session/rule_figures.h"
#include "session/session.h"

namespace brindle {
namespace {

constexpr std::int64_t Far = 100'000'000;

// Rule 30 on the start-up ring, stepped as packed rows and nothing else.
void BareBitRing(benchmark::State& state) {
    for (auto _ : state) {
        BitRing ring(WindowWidth);
        ring.SetCell(SeedColumn, true);
        for (std::int64_t g = 0; g < Far; ++g) ring.Step(30);
        benchmark::DoNotOptimize(ring.Words().data());
    }
}
BENCHMARK(BareBitRing)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A session of the start-up window's size under `rule`.
void StartUp(Session& session, int rule) {
    session.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
    session.settings().SetRule(rule);
}

// "Go to generation" 100,000,000 from the start-up window's first row.
void GoToFar(benchmark::State& state) {
    Session session;
    StartUp(session, 30);
    NullProgress quiet;
    for (auto _ : state) {
        session.Reset(quiet);
        session.GoTo(Far, std::stop_token{}, quiet);
        benchmark::DoNotOptimize(session.automaton().RowWords(0));
    }
}
BENCHMARK(GoToFar)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// "Go to generation" 2^40 on the start-up ring, rule 110 from one cell,
// with Difference on: the jump crosses the run's periods (744 from 6801)
// and the flipped run's at once.
void GoToThroughTheCycle(benchmark::State& state) {
    Session session;
    StartUp(session, 110);
    NullProgress quiet;
    for (auto _ : state) {
        session.Reset(quiet);
        session.SetFlipAtSeed(true);
        session.GoTo(Session::MaxGeneration, std::stop_token{}, quiet);
        benchmark::DoNotOptimize(session.automaton().RowWords(0));
    }
}
BENCHMARK(GoToThroughTheCycle)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// "Go to generation" 400,000 on open edges, rule 30 from one cell at the
// start-up size: the line outside grows a cell each side a generation.
// With 1, the step after it too, which makes the line outside that the
// jump left out: what a run on from the jump pays in all.
void GoToOpen(benchmark::State& state) {
    Session session;
    StartUp(session, 30);
    session.settings().SetEdges(Edges::Open);
    NullProgress quiet;
    for (auto _ : state) {
        session.Reset(quiet);
        session.GoTo(400'000, std::stop_token{}, quiet);
        for (std::int64_t k = 0; k < state.range(0); ++k) session.Step(quiet);
        benchmark::DoNotOptimize(session.automaton().RowWords(0));
    }
}
BENCHMARK(GoToOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The same run as brindle-render --edges open --generation 400000 makes
// it: a line that keeps only the cells that can still reach the row in the
// 297 generations it draws.
void RenderOpen(benchmark::State& state) {
    for (auto _ : state) {
        BitRing line(WindowWidth, Edges::Open);
        line.SetCell(SeedColumn, true);
        line.LookAhead(400'000 + 296);
        for (int g = 0; g < 400'000 + 296; ++g) line.Step(30);
        benchmark::DoNotOptimize(line.Words().data());
    }
}
BENCHMARK(RenderOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A second, for what is to take at most one.
void OneSecond(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(1.0);
}
BENCHMARK(OneSecond)->UseManualTime()->Unit(benchmark::kMillisecond);

// Difference turned on at generation 100,000,000 and off again: the flip
// is made in the current row, nothing replayed, so it costs a row's work
// whatever the generation.
void FlipAtAFarGeneration(benchmark::State& state) {
    Session session;
    StartUp(session, 30);
    NullProgress quiet;
    session.Reset(quiet);
    session.GoTo(Far, std::stop_token{}, quiet);
    for (auto _ : state) {
        session.SetFlip(SeedColumn);
        session.SetFlip(std::nullopt);
    }
}
BENCHMARK(FlipAtAFarGeneration)->Unit(benchmark::kMicrosecond);

// A step of rule 30 in a picture of state.range(0) x state.range(1) cells:
// the automaton's bare step, and the session's, which also keeps the row it
// overwrites for Step back and the row's measures for the cycle's search.
void Picture(Session& session, const benchmark::State& state) {
    session.Resize(0, 0, static_cast<int>(state.range(0)) + 5, static_cast<int>(state.range(1)) + 5);
    session.settings().SetRule(30);
    NullProgress quiet;
    session.Reset(quiet);
}
void BareStep(benchmark::State& state) {
    Automaton automaton;
    View view(automaton);
    view.CreateView(0, 0, static_cast<int>(state.range(0)) + 5, static_cast<int>(state.range(1)) + 5);
    automaton.SetRule(30);
    NullProgress quiet;
    automaton.ResetGrid(quiet);
    for (auto _ : state) automaton.ComputeNextGeneration(quiet);
}
BENCHMARK(BareStep)->Args({372, 297})->Args({1800, 1000});
// The points of the steps are taken as a run's frames take them.
void SessionStep(benchmark::State& state) {
    Session session;
    Picture(session, state);
    NullProgress quiet;
    std::vector<MeasurePoint> points;
    points.reserve(MeasureTrack::PointsAFrame);
    std::int64_t steps = 0;
    for (auto _ : state) {
        session.Advance(quiet);
        if (++steps % 4096 == 0) {
            points.clear();
            session.TakePointsInto(points);
        }
    }
}
BENCHMARK(SessionStep)->Args({372, 297})->Args({1800, 1000});
// 50,000 steps of rule 90 from one cell on open edges at the start-up size:
// the line outside grows a cell each side a step, as the picture's history
// keeps it.
void SessionStepsOpen(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        StartUp(session, 90);
        session.settings().SetEdges(Edges::Open);
        NullProgress quiet;
        session.Reset(quiet);
        for (int k = 0; k < 50'000; ++k) session.Advance(quiet);
        benchmark::DoNotOptimize(session.automaton().RowWords(0));
    }
}
BENCHMARK(SessionStepsOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The packed row of the same width, stepped and nothing else: what a step
// of the picture is held to.
void PackedStep(benchmark::State& state) {
    BitRing ring(static_cast<int>(state.range(0)));
    ring.SetCell(static_cast<int>(state.range(0)) / 2, true);
    for (auto _ : state) {
        ring.Step(30);
        benchmark::DoNotOptimize(ring.Words().data());
    }
}
BENCHMARK(PackedStep)->Args({372, 297})->Args({1800, 1000});

// Every rule's figures, as the atlas's first sort computes them.
void AtlasFigures(benchmark::State& state) {
    const std::vector<std::uint8_t> row = [] {
        std::vector<std::uint8_t> cells(FigureCells);
        cells[FigureCells / 2] = 1;
        return cells;
    }();
    for (auto _ : state)
        for (int rule = 0; rule < 256; ++rule) benchmark::DoNotOptimize(MeasureRuleFigures(rule, row, Edges::Ring));
}
BENCHMARK(AtlasFigures)->Unit(benchmark::kMillisecond);

// What the atlas's 200 ms leave to sorting and drawing: a whole budget.
void AtlasBudget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(0.2);
}
BENCHMARK(AtlasBudget)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    return brindle::RunWithRatios(argc, argv,
                                  {{"GoToFar/iterations:1/repeats:3", "BareBitRing/iterations:1/repeats:3", 3.0},
                                   // The session's step, its measures and the history's row
                                   // included: within 3 times the packed row's step. (A
                                   // continuous run is held to the session's step in the
                                   // window's benchmark.)
                                   {"SessionStep/372/297", "PackedStep/372/297", 3.0},
                                   {"SessionStep/1800/1000", "PackedStep/1800/1000", 3.0},
                                   {"AtlasFigures", "AtlasBudget/manual_time", 0.5},
                                   // The jump makes only what can reach the picture, as
                                   // brindle-render does; the step after it makes the rest
                                   // of the line, about as much again.
                                   {"GoToOpen/0/iterations:1/repeats:3", "RenderOpen/iterations:1/repeats:3", 1.5},
                                   {"GoToOpen/1/iterations:1/repeats:3", "RenderOpen/iterations:1/repeats:3", 2.5},
                                   {"GoToThroughTheCycle/iterations:1/repeats:3", "OneSecond/manual_time", 1.0}});
}
