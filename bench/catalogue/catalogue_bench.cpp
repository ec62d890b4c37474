// The whole catalogue against its bound: writing the same 512 pictures and
// 256 texts from pixels and cells prepared beforehand, with the same encoder
// and the same safe save. What the catalogue adds is the stepping and
// drawing of each rule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/catalogue/prepared_catalogue.h"
#include "bench/ratio_reporter.h"
#include "export/catalogue.h"
#include "export/png_export.h"
#include "export/text_export.h"

namespace brindle {
namespace {

const PreparedCatalogue& Prepared() {
    static const PreparedCatalogue* prepared = new PreparedCatalogue(PrepareCatalogue());
    return *prepared;
}

void Catalogue(benchmark::State& state) {
    Prepared();
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>();
        auto folder = std::make_unique<Folder>();
        PlainCatalogueHost host(program->view);
        state.ResumeTiming();
        GenerateCatalogue(program->view, host, folder->path);
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Catalogue)->Unit(benchmark::kMillisecond);

void WritePreparedCatalogue(benchmark::State& state) {
    const PreparedCatalogue& prepared = Prepared();
    Automaton scratch;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<Folder>();
        state.ResumeTiming();
        WritePrepared(prepared, scratch, folder->path);
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(WritePreparedCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindle

int main(int argc, char** argv) {
    return brindle::RunWithRatios(argc, argv, {{"Catalogue", "WritePreparedCatalogue", 2.0}});
}
