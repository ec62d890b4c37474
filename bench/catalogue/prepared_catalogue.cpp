#include "bench/catalogue/prepared_catalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace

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

namespace {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

Folder::Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brindle-catalogue-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
}

Folder::~Folder() { std::filesystem::remove_all(path); }

PreparedCatalogue PrepareCatalogue() {
    PreparedCatalogue result;
    Program program;
    CapturingHost host(program.view, result);
    const Folder catalogue;
    GenerateCatalogue(program.view, host, catalogue.path);

    const Folder bound;
    Automaton scratch;
    WritePrepared(result, scratch, bound.path);
    for (const auto& entry : std::filesystem::directory_iterator(catalogue.path)) {
        if (ReadBytes(entry.path()) != ReadBytes(bound.path + "/" + entry.path().filename().string())) {
            std::fprintf(stderr, "bound differs from the catalogue in %s\n", entry.path().c_str());
            std::abort();
        }
    }
    return result;
}

namespace {

template <class T>
void Put(std::ofstream& out, const std::vector<T>& values) {
    const std::uint64_t size = values.size();
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(size * sizeof(T)));
}

template <class T>
bool Get(std::ifstream& in, std::vector<T>& values) {
    std::uint64_t size = 0;
    if (!in.read(reinterpret_cast<char*>(&size), sizeof size) || size > (std::uint64_t{1} << 30)) return false;
    values.resize(size);
    return static_cast<bool>(
        in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(size * sizeof(T))));
}

}  // namespace

bool SavePrepared(const PreparedCatalogue& prepared, const std::string& fileName) {
    std::ofstream out(fileName, std::ios::binary);
    for (const Picture& picture : prepared.pictures) {
        const std::vector<std::int32_t> size{picture.width, picture.height};
        Put(out, size);
        Put(out, picture.pixels);
    }
    for (const auto& cells : prepared.textCells) Put(out, cells);
    return static_cast<bool>(out);
}

bool LoadPrepared(PreparedCatalogue& prepared, const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    prepared.pictures.assign(2 * RuleCount, {});
    prepared.textCells.assign(RuleCount, {});
    for (Picture& picture : prepared.pictures) {
        std::vector<std::int32_t> size;
        if (!Get(in, size) || size.size() != 2 || !Get(in, picture.pixels)) return false;
        picture.width = size[0];
        picture.height = size[1];
    }
    for (auto& cells : prepared.textCells)
        if (!Get(in, cells)) return false;
    return true;
}

}  // namespace brindle
