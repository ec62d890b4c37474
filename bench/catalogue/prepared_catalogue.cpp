/*
 * Captures the outputs of one catalogue run in memory, writes them out again, and moves them to
 * and from a binary file. PrepareCatalogue runs the real catalogue with a host that copies pixels
 * or cells after each run, then replays them through WritePrepared and compares the two folders
 * byte by byte. Capture and replay share the plan's sizes and the order of the values, so a change
 * to either side must be made to both.
 */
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

// The two indices are used unchecked; LoadPrepared tests them before it keeps a file read from
// disk.
const CatalogueFile& PlanFile(const PreparedFile& prepared) {
    return CataloguePlan[prepared.pass].files[prepared.file];
}

// The cells a text reads: columns x..x+width, rows y..height.
int TextColumns(const CatalogueFile& file) { return file.width + 1; }
// Here height is the number of the last row, not a count: y 1 and height 10 give 10 rows, y 0
// gives 11.
int TextRows(const CatalogueFile& file) { return file.height - file.y + 1; }

// A plain host that keeps, as each run finishes, the pixels and cells that
// the catalogue then saves.
class CapturingHost final : public PlainCatalogueHost {
public:
    CapturingHost(View& view, PreparedCatalogue& prepared) : PlainCatalogueHost(view), prepared_(prepared) {}

    // The run just finished is told apart only by its rule, so each pass has to run rule 0 first
    // and only once. The first rule 0 moves pass_ from -1 to 0, the next one to 1. One run yields
    // a value set for every file of its pass.
    void FinishRun() override {
        PlainCatalogueHost::FinishRun();
        const int rule = view_.GetAutomaton().Rule();
        if (rule == 0) ++pass_;
        const CataloguePass& pass = CataloguePlan[pass_];
        for (int k = 0; k < static_cast<int>(pass.files.size()); ++k) prepared_.files.push_back(Capture(k, rule));
    }

private:
    PreparedFile Capture(int fileIndex, int rule) const {
        PreparedFile prepared{pass_, fileIndex, rule, {}};
        const CatalogueFile& file = PlanFile(prepared);
        if (file.source == CatalogueSource::Picture) {
            for (int j = 0; j < file.height; ++j) {
                const ColorValue* row = view_.Surface().Row(file.y + j) + file.x;
                prepared.values.insert(prepared.values.end(), row, row + file.width);
            }
        } else {
            // Column by column, the order WritePrepared indexes: with 3 rows, column 2, row 1 is
            // value 2 * 3 + 1 = 7.
            for (int c = 0; c < TextColumns(file); ++c)
                for (int r = 0; r < TextRows(file); ++r)
                    prepared.values.push_back(view_.GetAutomaton().Cell(file.x + c, file.y + r));
        }
        return prepared;
    }

    // Belongs to the caller and has to outlive the host.
    PreparedCatalogue& prepared_;
    int pass_ = -1;
};

}  // namespace

void WritePrepared(const PreparedCatalogue& prepared, Automaton& scratch, const std::string& folder) {
    for (const PreparedFile& each : prepared.files) {
        const CatalogueFile& file = PlanFile(each);
        const std::string name = CatalogueFileName(folder, each.rule, file);
        if (file.source == CatalogueSource::Picture) {
            // Rows lie end to end without padding, so at width 100 row 2 starts at value 200.
            WritePng(name, file.width, file.height, [&](int row) {
                return each.values.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(file.width);
            });
            continue;
        }
        // The scratch automaton is reused from text to text; setting the whole region the export
        // reads replaces what the previous text left there.
        for (int c = 0; c < TextColumns(file); ++c)
            for (int r = 0; r < TextRows(file); ++r)
                scratch.SetCell(file.x + c, file.y + r, each.values[static_cast<std::size_t>(c * TextRows(file) + r)]);
        ExportRegionText(scratch, {file.x, file.y, file.width, file.height, name});
    }
}

namespace {

// A file that can't be opened reads as empty, so a missing counterpart differs from any file with
// content.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

// mkdtemp overwrites the six X in place, hence the mutable string; the finished name is then kept
// as the path.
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
        // Aborts on a difference, since timings against a bound that writes other bytes would mean
        // nothing.
        if (ReadBytes(entry.path()) != ReadBytes(bound.path + "/" + entry.path().filename().string())) {
            std::fprintf(stderr, "bound differs from the catalogue in %s\n", entry.path().c_str());
            std::abort();
        }
    }
    return result;
}

namespace {

// A 64-bit element count, then the raw elements in the machine's own layout.
template <class T>
void Put(std::ofstream& out, const std::vector<T>& values) {
    const std::uint64_t size = values.size();
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(size * sizeof(T)));
}

// The count is limited to 2^30 elements before the resize, so a garbled one can't ask for a huge
// allocation. Also false at the end of the file, which ends LoadPrepared's loop.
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
    for (const PreparedFile& file : prepared.files) {
        // Two vectors per file, the three numbers before the values, as LoadPrepared reads them.
        Put(out, std::vector<std::int32_t>{file.pass, file.file, file.rule});
        Put(out, file.values);
    }
    return static_cast<bool>(out);
}

bool LoadPrepared(PreparedCatalogue& prepared, const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    prepared.files.clear();
    std::vector<std::int32_t> where;
    while (Get(in, where)) {
        // The pass is checked first because the file index's limit below is looked up through it.
        if (where.size() != 3 || where[0] < 0 || where[0] >= static_cast<int>(std::size(CataloguePlan))) return false;
        PreparedFile file{where[0], where[1], where[2], {}};
        if (file.file < 0 || file.file >= static_cast<int>(CataloguePlan[file.pass].files.size()) ||
            !Get(in, file.values))
            return false;
        prepared.files.push_back(std::move(file));
    }
    // A file that yields no entries counts as a failure.
    return !prepared.files.empty();
}

}  // namespace brindle
