// Step and redraw against the cheapest thing that touches every pixel: a
// plain fill of the same surface.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "view/view.h"

namespace brindle {
namespace {

// The window's picture: 372 x 297 cells, rule 90 a few steps in.
struct Picture {
    Picture() {
        view.CreateView(0, 0, 377, 302);
        automaton.ruleNumber = 90;
        automaton.FlagsFromRuleNumber();
        automaton.ResetGrid(sink);
        for (int s = 0; s < 100; ++s) automaton.ComputeNextGeneration(sink);
    }
    Automaton automaton;
    View view{automaton};
    NullProgress sink;
};

Picture& SharedPicture() {
    static auto* picture = new Picture;
    return *picture;
}

void PlainFill(benchmark::State& state) {
    OffscreenSurface surface;
    surface.Create(372, 297, 0);
    ColorValue color = 0;
    for (auto _ : state) {
        surface.Fill(color++);
        benchmark::DoNotOptimize(surface.Data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainFill);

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
        benchmark::DoNotOptimize(p.view.Surface().Data());
        benchmark::ClobberMemory();
    }
    p.view.zoom = 1;
    p.view.showMask = false;
}
BENCHMARK(RedrawView)->ArgNames({"zoom", "mask"})->ArgsProduct({{1, 4, 6, 40}, {0, 1}});

void StepRun(benchmark::State& state) {
    Picture& p = SharedPicture();
    for (auto _ : state) {
        p.automaton.ComputeNextGeneration(p.sink);
        p.view.RedrawView(p.sink);
        benchmark::DoNotOptimize(p.view.Surface().Data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(StepRun);

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    return brindle::RunWithRatios(argc, argv,
                                  {{"RedrawView/zoom:1/mask:0", "PlainFill", 3.0},
                                   {"RedrawView/zoom:1/mask:1", "PlainFill", 3.0},
                                   {"StepRun", "PlainFill", 4.0}});
}
