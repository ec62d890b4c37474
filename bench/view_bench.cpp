// Step and redraw against the cheapest thing that touches every pixel: a
// plain fill of the same surface.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "view/cell_transpose.h"
#include "view/view.h"

namespace brindle {
namespace {

// A picture of width x height cells, rule 90 a few steps in: the window's
// 372 x 297 at start-up, or 1800 x 1000 grown on a large screen.
struct Picture {
    // All three members are built before this body runs, so it can use sink although sink is
    // declared last.
    Picture(int width, int height) {
        // Both sides are asked for 5 larger than the cells wanted: 372 x 297 asks for 377 x 302.
        view.CreateView(0, 0, width + 5, height + 5);
        automaton.SetRule(90);
        automaton.ResetGrid(sink);
        for (int s = 0; s < 100; ++s) automaton.ComputeNextGeneration(sink);
    }
    // Must stay declared ahead of view, whose initializer takes it.
    Automaton automaton;
    View view{automaton};
    NullProgress sink;
};

// Built on the first call and never deleted. Its state carries over between benchmarks: each step
// taken by one is where the next begins.
Picture& SharedPicture() {
    static auto* picture = new Picture(372, 297);
    return *picture;
}

Picture& LargePicture() {
    static auto* picture = new Picture(1800, 1000);
    return *picture;
}

void PlainFill(benchmark::State& state) {
    OffscreenSurface surface;
    surface.Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0);
    // Changes with each pass, so that no fill repeats the values of the one before.
    ColorValue color = 0;
    for (auto _ : state) {
        surface.Fill(color++);
        benchmark::DoNotOptimize(surface.Row(0));
        benchmark::ClobberMemory();
    }
}
// The argument names and values become part of the benchmark's name, such as
// PlainFill/w:372/h:297, which main spells out; change both together.
BENCHMARK(PlainFill)->ArgNames({"w", "h"})->Args({372, 297})->Args({1800, 1000});

void ComputeNextGeneration(benchmark::State& state) {
    Picture& p = SharedPicture();
    for (auto _ : state) {
        p.automaton.ComputeNextGeneration(p.sink);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ComputeNextGeneration);

void RedrawView(benchmark::State& state) {
    Picture& p = SharedPicture();
    p.view.zoom = static_cast<std::uint8_t>(state.range(0));
    p.view.showMask = state.range(1) != 0;
    p.view.offsetX = p.view.offsetY = 0;
    for (auto _ : state) {
        p.view.RedrawView(p.sink);
        benchmark::DoNotOptimize(p.view.Surface().Row(0));
        benchmark::ClobberMemory();
    }
    // StepRun redraws this same picture later; left at zoom 40 with the mask on, it would time
    // another kind of redraw.
    p.view.zoom = 1;
    p.view.showMask = false;
}
BENCHMARK(RedrawView)->ArgNames({"zoom", "mask"})->ArgsProduct({{1, 4, 6, 40}, {0, 1}});

// Each way of copying the cells at zoom 1 (a kernel, caching or streaming
// its stores), against which the redraw picks by measuring.
void Transpose(benchmark::State& state) {
    const std::vector<TransposeChoice> choices = RunnableChoices();
    const auto index = static_cast<std::size_t>(state.range(0));
    // The indices are registered before the number of runnable choices is known: with five
    // choices, 5 and 6 end here.
    if (index >= choices.size()) return state.SkipWithError("not on this processor");
    const TransposeChoice choice = choices[index];
    // Indexed by the kernel's numeric value, so the order must follow the enum's, and a new kernel
    // needs a name here.
    const char* kernels[] = {"plain loop", "SSE2", "AVX2", "AVX-512"};
    state.SetLabel(std::string(kernels[static_cast<int>(choice.kernel)]) +
                   (choice.stores == Stores::Streaming ? ", streaming" : ", cached"));
    Picture& p = state.range(1) == 372 ? SharedPicture() : LargePicture();
    OffscreenSurface surface;
    surface.Create(p.view.Width(), p.view.Height(), 0);
    // Built once, outside the timing; nothing in the loop steps the automaton or recreates the
    // surface, so its pointers stay good.
    const CellBlock block{p.automaton.GridColours(),
                          p.automaton.GridRows(),
                          surface.Row(0),
                          surface.Stride(),
                          p.view.Width(),
                          p.view.Height(),
                          0};
    for (auto _ : state) {
        TransposeCells(block, choice);
        benchmark::DoNotOptimize(surface.Row(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Transpose)->ArgNames({"choice", "w"})->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {372, 1800}});

void StepRun(benchmark::State& state) {
    // Only w picks the picture; h is not read and just completes the name.
    Picture& p = state.range(0) == 372 ? SharedPicture() : LargePicture();
    for (auto _ : state) {
        p.automaton.ComputeNextGeneration(p.sink);
        p.view.RedrawView(p.sink);
        benchmark::DoNotOptimize(p.view.Surface().Row(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StepRun)->ArgNames({"w", "h"})->Args({372, 297})->Args({1800, 1000});

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    // Each row pairs a benchmark with the fill of the same size, by their full registered names.
    return brindle::RunWithRatios(argc, argv,
                                  {{"RedrawView/zoom:1/mask:0", "PlainFill/w:372/h:297", 3.0},
                                   {"RedrawView/zoom:1/mask:1", "PlainFill/w:372/h:297", 3.0},
                                   {"StepRun/w:372/h:297", "PlainFill/w:372/h:297", 4.0},
                                   {"StepRun/w:1800/h:1000", "PlainFill/w:1800/h:1000", 2.0}});
}
