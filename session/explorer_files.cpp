// "&Save..." and "&Generate": the picture and the catalogue written to files.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "export/catalogue.h"
#include "export/file_error.h"
#include "export/png_export.h"
#include "export/svg_picture.h"
#include "export/whole_file.h"
#include "session/explorer.h"

namespace brindle {

namespace {

using Tone = ExplorerDisplay::Tone;

constexpr const char* CatalogueFolder = "Pics";
// SVG pictures are offered up to this many cells a side.
constexpr int MaxSvgSide = 512;
constexpr const char* SvgTooLargeMessage =
    "An SVG picture shows at most 512 x 512 cells: zoom in, or save the picture as PNG.";

bool IsSvgName(const std::string& path) {
    if (path.size() < 4) return false;
    std::string suffix = path.substr(path.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    return suffix == ".svg";
}

// The surface's first `columns` cells across as squares of `zoom` pixels,
// each the colour at its middle (above zoom 5 the grid lines stay lines, drawn by the SVG); the
// recipe, when there is one, as its <desc>, as brindle-render writes it.
void WriteSvgPicture(const OffscreenSurface& surface, int zoom, int columns, const std::string& recipe,
                     const std::string& path) {
    SvgPictureLayout layout;
    layout.description = recipe;
    layout.width = std::min(surface.Width() / zoom, columns);
    layout.rows = surface.Height() / zoom;
    layout.cellSize = zoom;
    layout.grid = zoom > LargestUnframedZoom;
    WriteWholeFile(path, FileKind::Document, [&](std::FILE* file) {
        SvgPictureWriter writer(file, layout);
        int cause = writer.Start();
        std::vector<SvgColor> colors(static_cast<std::size_t>(layout.width));
        for (int j = 0; cause == 0 && j < layout.rows; ++j) {
            for (int i = 0; i < layout.width; ++i) {
                const ColorValue c = surface.Pixel(i * zoom + zoom / 2, j * zoom + zoom / 2);
                colors[static_cast<std::size_t>(i)] =
                    (SvgColor{RedOf(c)} << 16) | (SvgColor{GreenOf(c)} << 8) | BlueOf(c);
            }
            cause = writer.WriteRow(colors.data());
        }
        return cause != 0 ? cause : writer.Finish();
    });
}

// The file chooser's folder becomes the working directory, as the file
// dialogs of the program's platform leave it; one that cannot be entered
// leaves it as it was.
void EnterFolderOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
    if (!error) std::filesystem::current_path(folder, error);
}

}  // namespace

// The catalogue's steps: the controls and read-outs follow each rule of
// the catalogue's own ring; the picture is drawn once a rule's run is
// finished, since the window is not repainted before the catalogue ends.
// Progress and read-out keep their latest values, shown when the catalogue
// ends: shown column by column they would cost more than the catalogue
// itself.
class Explorer::CatalogueSteps final : public CatalogueHost {
public:
    // window: the fields of the explorer's own ring, whose first row and
    // width the status line keeps showing.
    CatalogueSteps(Explorer& explorer, CatalogueStage& stage, const SessionFields& window)
        : explorer_(explorer), stage_(stage), window_(window) {}
    void WriteControls() override {
        SessionFields shown = window_;
        shown.showMask = stage_.view.showMask;
        shown.ruleFlags = stage_.automaton.ruleFlags;
        shown.ruleNumber = stage_.automaton.ruleNumber;
        ExplorerReport report = explorer_.NewReport();
        explorer_.AddFields(report, shown, true);
        explorer_.display_.Show(report);
    }
    void ResetRun() override {
        stage_.automaton.ResetGrid(updates_);
        EndRun(0);
    }
    void StepRun() override {
        stage_.automaton.ComputeNextGeneration(updates_);
        EndRun(stage_.automaton.generation);
    }
    void FinishRun() override {
        stage_.view.RedrawView(updates_);
        updates_.SetPosition(0);
    }
    LatestRunUpdates::Reported TakeUpdates() { return updates_.Take(); }

private:
    void EndRun(std::int64_t generation) {
        updates_.SetStepReadout(generation);
        updates_.SetPosition(0);
    }
    Explorer& explorer_;
    CatalogueStage& stage_;
    SessionFields window_;
    LatestRunUpdates updates_;
};

// The files are drawn on the catalogue's own ring, so they are the same
// whatever this window's size, zoom, pan or first row (only Show mask
// shows in the pictures). The explorer is then left as the catalogue left
// its ring: the last rule written, grown from the single cell for as many
// steps, at the catalogue's zoom and column.
void Explorer::GenerateCatalogue() {
    StopRun();
    CatalogueStage stage;
    const SessionFields window = session_.Fields();
    stage.view.showMask = window.showMask;
    CatalogueSteps steps(*this, stage, window);
    std::optional<FileError> failure;
    try {
        brindle::GenerateCatalogue(stage.view, steps, CatalogueFolder);
    } catch (const FileError& error) {
        failure = error;
    }
    session_.TakeCatalogueEnd(stage);
    ShowSession(Shows::Nothing);
    ExplorerReport report = NewReport();
    report.progress.push_back(steps.TakeUpdates());
    if (!failure) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(CatalogueFolder, error);
        report.statusText = std::to_string(CatalogueFileCount()) + " files written to " + folder.string();
    }
    display_.Show(report);
    if (failure) ShowFileError(failure->Message());
}

// During a run the picture saved is the one last shown, and the run goes on
// meanwhile. The file is the user's document: written through a link,
// keeping its permissions, synced. A failed save says why and leaves any
// file of that name as it was. A name ending in .svg saves the cells as
// squares, when the picture is small enough to be offered as SVG.
void Explorer::SavePicture() {
    const SessionFields fields = ShownFields();
    const int zoom = fields.zoom;
    // A ring narrower than the picture is saved without the blank beside
    // it: its cells and, above zoom 5, their closing grid line.
    const int columns = std::min(cellsWide_ / zoom, fields.ringWidth);
    const int pixels = std::min(cellsWide_, fields.ringWidth * zoom + (zoom > LargestUnframedZoom ? 1 : 0));
    // The columns and rows shown change only between runs, on this thread.
    const bool offerSvg = columns <= MaxSvgSide && cellsHigh_ / zoom <= MaxSvgSide;
    const auto path = display_.ChooseSaveFile(offerSvg);
    if (!path || path->empty()) return;
    if (IsSvgName(*path) && !offerSvg) return display_.Message(Tone::Warning, SvgTooLargeMessage);
    EnterFolderOf(*path);
    // A run's session is its own: its picture is saved without a recipe.
    std::string recipe;
    if (RunStillActive()) {
        frames_.CopyTo(savedSurface_);
    } else {
        savedSurface_ = session_.view().Surface();
        recipe = FormatRecipe(session_.PictureRecipe());
    }
    try {
        if (IsSvgName(*path))
            WriteSvgPicture(savedSurface_, zoom, columns, recipe, *path);
        else
            ExportRegionPng(savedSurface_, {0, 0, pixels, savedSurface_.Height(), *path}, FileKind::Document);
    } catch (const FileError& error) {
        ShowFileError(error.Message());
    }
}

}  // namespace brindle
