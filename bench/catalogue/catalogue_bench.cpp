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

#include "bench/ratio_reporter.h"
#include "export/catalogue.h"
#include "export/png_export.h"
#include "export/text_export.h"

namespace brindle {
namespace {

constexpr int RuleCount = 256;
constexpr RegionSpec Overview{127, 0, 127, 64, ""};
constexpr RegionSpec Zoomed{4, 0, 124, 64, ""};
// The cells an overview text reads: columns 127..254, rows 0..64.
constexpr int TextColumns = 128;
constexpr int TextRows = 65;

std::string RuleName(int rule) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", rule);
    return name;
}

// A fresh empty folder, removed with its files when the object goes.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brindle-catalogue-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string path;
};

// The window's picture, 372 x 297, as a catalogue starts it.
struct Program {
    Program() { view.CreateView(0, 0, 377, 302); }
    Automaton automaton;
    View view{automaton};
};

struct Picture {
    int width;
    int height;
    std::vector<ColorValue> pixels;  // row after row
};

// What the catalogue writes, in memory: 512 pictures in writing order and the
// text cells of the first 256, column after column.
struct PreparedCatalogue {
    std::vector<Picture> pictures;
    std::vector<std::vector<ColorValue>> textCells;
};

// A plain host that keeps the pixels and cells of each finished run, which
// are what the catalogue then saves.
class CapturingHost final : public CatalogueHost {
public:
    CapturingHost(View& view, PreparedCatalogue& prepared) : view_(view), plain_(view), prepared_(prepared) {}

    void WriteControls() override {}
    void ResetRun() override { plain_.ResetRun(); }
    void StepRun() override { plain_.StepRun(); }
    void FinishRun() override {
        plain_.FinishRun();
        Capture();
    }

private:
    void Capture() {
        const bool zoomed = prepared_.pictures.size() >= RuleCount;
        const RegionSpec& region = zoomed ? Zoomed : Overview;
        Picture picture{region.width, region.height, {}};
        for (int j = 0; j < region.height; ++j) {
            const ColorValue* row = view_.Surface().Row(region.y + j) + region.x;
            picture.pixels.insert(picture.pixels.end(), row, row + region.width);
        }
        prepared_.pictures.push_back(std::move(picture));
        if (zoomed) return;
        std::vector<ColorValue> cells;
        for (int c = 0; c < TextColumns; ++c)
            for (int r = 0; r < TextRows; ++r) cells.push_back(view_.GetAutomaton().Cell(Overview.x + c, r));
        prepared_.textCells.push_back(std::move(cells));
    }

    View& view_;
    PlainCatalogueHost plain_;
    PreparedCatalogue& prepared_;
};

void WritePicture(const Picture& picture, const std::string& fileName) {
    WritePng(fileName, picture.width, picture.height,
             [&](int row) { return picture.pixels.data() + static_cast<std::size_t>(row) * picture.width; });
}

// The bound: the catalogue's 768 files from prepared pixels and cells, in
// the catalogue's order.
void WritePrepared(const PreparedCatalogue& prepared, Automaton& scratch, const std::string& folder) {
    for (int rule = 0; rule < RuleCount; ++rule) {
        const std::string name = folder + "/" + RuleName(rule);
        WritePicture(prepared.pictures[rule], name + ".png");
        const std::vector<ColorValue>& cells = prepared.textCells[rule];
        for (int c = 0; c < TextColumns; ++c)
            std::copy_n(cells.begin() + c * TextRows, TextRows, &scratch.cells[(Overview.x + c) * GridRows]);
        ExportRegionText(scratch, {Overview.x, Overview.y, Overview.width, Overview.height, name + ".txt"});
    }
    for (int rule = 0; rule < RuleCount; ++rule)
        WritePicture(prepared.pictures[RuleCount + rule], folder + "/" + RuleName(rule) + ".zoom.png");
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Runs the catalogue once, keeping its outputs, and checks that the bound
// writes the very same bytes.
const PreparedCatalogue& Prepared() {
    static const PreparedCatalogue* prepared = [] {
        auto* result = new PreparedCatalogue;
        Program program;
        CapturingHost host(program.view, *result);
        const Folder catalogue;
        GenerateCatalogue(program.view, host, catalogue.path);

        const Folder bound;
        Automaton scratch;
        WritePrepared(*result, scratch, bound.path);
        for (const auto& entry : std::filesystem::directory_iterator(catalogue.path)) {
            if (ReadBytes(entry.path()) != ReadBytes(bound.path + "/" + entry.path().filename().string())) {
                std::fprintf(stderr, "bound differs from the catalogue in %s\n", entry.path().c_str());
                std::abort();
            }
        }
        return result;
    }();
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
