// The files: "&Save..." (the picture), "&Generate" (the catalogue), and
// the recipe copied to and pasted from the clipboard.

#include "session/explorer_files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/first_row.h"
#include "core/recipe.h"
#include "export/catalogue.h"
#include "export/file_error.h"
#include "export/png_export.h"
#include "export/svg_picture.h"
#include "export/whole_file.h"
#include "session/status_text.h"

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
        shown.ruleFlags = FlagsOfRule(stage_.automaton.Rule());
        shown.ruleNumber = static_cast<std::int16_t>(stage_.automaton.Rule());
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
void Explorer::Files::GenerateCatalogue() {
    explorer_.StopRun();
    CatalogueStage stage;
    const SessionFields window = explorer_.session_.Fields();
    stage.view.showMask = window.showMask;
    CatalogueSteps steps(explorer_, stage, window);
    std::optional<FileError> failure;
    try {
        brindle::GenerateCatalogue(stage.view, steps, CatalogueFolder);
    } catch (const FileError& error) {
        failure = error;
    }
    explorer_.session_.TakeCatalogueEnd(stage);
    explorer_.ShowSession(Shows::Nothing);
    ExplorerReport report = explorer_.NewReport();
    report.progress.push_back(steps.TakeUpdates());
    if (!failure) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(CatalogueFolder, error);
        report.statusText = std::to_string(CatalogueFileCount()) + " files written to " + folder.string();
    }
    explorer_.display_.Show(report);
    if (failure) ShowFileError(failure->Message());
}

// During a run the picture saved is the one last shown, and the run goes on
// meanwhile. The file is the user's document: written through a link,
// keeping its permissions, synced. A failed save says why and leaves any
// file of that name as it was. A name ending in .svg saves the cells as
// squares, when the picture is small enough to be offered as SVG.
void Explorer::Files::SavePicture() {
    const SessionFields fields = explorer_.ShownFields();
    const int zoom = fields.zoom;
    // A ring narrower than the picture is saved without the blank beside
    // it: its cells and, above zoom 5, their closing grid line.
    const int columns = std::min(explorer_.cellsWide_ / zoom, fields.ringWidth);
    const int pixels = std::min(explorer_.cellsWide_, fields.ringWidth * zoom + (zoom > LargestUnframedZoom ? 1 : 0));
    // The columns and rows shown change only between runs, on this thread.
    const bool offerSvg = columns <= MaxSvgSide && explorer_.cellsHigh_ / zoom <= MaxSvgSide;
    const auto path = explorer_.display_.ChooseSaveFile(offerSvg);
    if (!path || path->empty()) return;
    if (IsSvgName(*path) && !offerSvg) return explorer_.display_.Message(Tone::Warning, SvgTooLargeMessage);
    EnterFolderOf(*path);
    // A run's session is its own: its picture is saved without a recipe.
    std::string recipe;
    if (explorer_.RunStillActive()) {
        explorer_.frames_.CopyTo(explorer_.savedSurface_);
    } else {
        explorer_.savedSurface_ = explorer_.session_.view().Surface();
        recipe = FormatRecipe(explorer_.session_.PictureRecipe());
    }
    try {
        if (IsSvgName(*path))
            WriteSvgPicture(explorer_.savedSurface_, zoom, columns, recipe, *path);
        else
            ExportRegionPng(explorer_.savedSurface_, {0, 0, pixels, explorer_.savedSurface_.Height(), *path},
                            FileKind::Document);
    } catch (const FileError& error) {
        ShowFileError(error.Message());
    }
}

void Explorer::Files::CopyRecipe() {
    explorer_.display_.SetClipboardText(FormatRecipe(explorer_.session_.PictureRecipe()));
}

// A recipe takes the run it describes and goes to the last generation of
// its picture: generation + generations - 1 when it gives both, else its
// generation. One that cannot be taken changes nothing and says why.
void Explorer::Files::PasteRecipe() {
    const auto parsed = ParseRecipe(explorer_.display_.ClipboardText());
    if (const auto* error = std::get_if<RecipeError>(&parsed))
        return explorer_.display_.Message(Tone::Warning, error->message);
    const Recipe& recipe = std::get<Recipe>(parsed);
    const int most = explorer_.session_.view().Width();
    if (recipe.Gives(RecipeKey::Width) && recipe.width > most) {
        return explorer_.display_.Message(Tone::Warning, "The recipe's ring is " + std::to_string(recipe.width) +
                                                             " cells wide, this window's picture " +
                                                             std::to_string(most) +
                                                             ": widen the window, or change the recipe's width.");
    }
    const int width = recipe.Gives(RecipeKey::Width) ? recipe.width : explorer_.session_.automaton().cellsWide;
    if (const auto problem = PatternWidthProblem(recipe.firstRow, width))
        return explorer_.display_.Message(Tone::Warning, "The recipe's row does not fit: " + *problem + ".");
    std::int64_t target = recipe.generation;
    if (recipe.Gives(RecipeKey::Generations)) target += recipe.generations - 1;
    target = std::min(target, Session::MaxGeneration);
    BitRing first(width, recipe.edges);
    first.SetCells(FirstRowCells(recipe.firstRow, width));
    const std::uint64_t bytes = Session::GoToBytes(recipe.edges, width, 0, target, recipe.flip.has_value(), &first);
    if (const auto problem = JumpMemoryProblem(bytes, target))
        return explorer_.display_.Message(Tone::Warning, *problem);
    // The recipe's width becomes the ring's; one as wide as the picture
    // follows it again.
    const bool otherWidth = recipe.Gives(RecipeKey::Width) && recipe.width != explorer_.session_.automaton().cellsWide;
    explorer_.Apply(
        [recipe, otherWidth](Session& s, RunUpdates&) {
            if (otherWidth) s.SetRingWidth(recipe.width);
            s.TakeRecipe(recipe);
        },
        Shows::Controls);
    explorer_.pendingShows_ = Shows::Status;  // a fresh seed
    explorer_.Launch(RunEngine::RunKind::Replay, Activity::Jumping, target);
}

void Explorer::Files::CopyRow() {
    const Automaton& automaton = explorer_.session_.automaton();
    std::vector<std::uint8_t> row(automaton.cellsWide);
    for (int x = 0; x < automaton.cellsWide; ++x)
        row[static_cast<std::size_t>(x)] = automaton.Cell(x, automaton.CurrentRow()) == LiveColor;
    explorer_.display_.SetClipboardText(PatternOfRow(row));
}

void Explorer::Files::ShowFileError(const std::string& message) { explorer_.display_.Message(Tone::Critical, message); }

}  // namespace brindle
