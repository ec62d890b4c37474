// "&Save..." and "&Generate": the picture and the catalogue written to files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "export/catalogue.h"
#include "export/file_error.h"
#include "export/png_export.h"
#include "export/svg_picture.h"
#include "window/automaton_dialog.h"

namespace brindle {

namespace {
constexpr const char* CatalogueFolder = "Pics";
// SVG pictures are offered up to this many cells a side.
constexpr int MaxSvgSide = 512;
constexpr const char* SvgTooLargeMessage =
    "An SVG picture shows at most 512 x 512 cells: zoom in, or save the picture as PNG.";

bool IsSvgName(const QString& path) { return path.endsWith(".svg", Qt::CaseInsensitive); }

// The surface's cells as squares of `zoom` pixels, each the colour at its
// middle (above zoom 5 the grid lines stay lines, drawn by the SVG); the
// recipe, when there is one, as its <desc>, as brindle-render writes it.
void WriteSvgPicture(const OffscreenSurface& surface, int zoom, const std::string& recipe, const std::string& path) {
    SvgPictureLayout layout;
    layout.description = recipe;
    layout.width = surface.Width() / zoom;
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
}  // namespace

// The catalogue's steps in the window: the controls and read-outs follow each
// rule of the catalogue's own ring; the picture is drawn once a rule's run
// is finished, since the window is not repainted before the catalogue ends.
// Progress and read-out keep their latest values, shown when the catalogue
// ends: shown column by column they would cost more than the catalogue
// itself. Window's thread, no run active.
class AutomatonDialog::CatalogueSteps final : public CatalogueHost {
public:
    // window: the fields of the window's own ring, whose first row and
    // width the status line keeps showing.
    CatalogueSteps(AutomatonDialog& dialog, CatalogueStage& stage, const SessionFields& window)
        : dialog_(dialog), stage_(stage), window_(window) {}
    void WriteControls() override {
        SessionFields shown = window_;
        shown.showMask = stage_.view.showMask;
        shown.ruleFlags = stage_.automaton.ruleFlags;
        shown.ruleNumber = stage_.automaton.ruleNumber;
        dialog_.WriteControlsFrom(shown);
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
    void ShowUpdates() { ShowRunUpdates(updates_, dialog_.progressBar_, dialog_.stepReadout_); }

private:
    void EndRun(std::int64_t generation) {
        updates_.SetStepReadout(generation);
        updates_.SetPosition(0);
        dialog_.SetControlsEnabled(true, false);
    }
    AutomatonDialog& dialog_;
    CatalogueStage& stage_;
    SessionFields window_;
    LatestRunUpdates updates_;
};

void AutomatonDialog::ShowFileError(const FileError& error) {
    prompts.message(this, QMessageBox::Critical, QString::fromStdString(error.Message()));
}

// The files are drawn on the catalogue's own ring, so they are the same
// whatever this window's size, zoom, pan or first row (only Show mask
// shows in the pictures). The window is then left as the catalogue left
// its ring: the last rule written, grown from the single cell for as many
// steps, at the catalogue's zoom and column.
void AutomatonDialog::GenerateCatalogue() {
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
    steps.ShowUpdates();
    if (failure) return ShowFileError(*failure);
    statusLine_->setText(QString("%1 files written to %2")
                             .arg(CatalogueFileCount())
                             .arg(QDir::toNativeSeparators(QDir(CatalogueFolder).absolutePath())));
}

// During a run the picture saved is the one last shown, and the run goes on
// meanwhile. The file is the user's document: written through a
// link, keeping its permissions, synced. A failed save says why and leaves
// any file of that name as it was. A name ending in .svg saves the cells as
// squares, when the picture is small enough to be offered as SVG.
void AutomatonDialog::SavePicture() {
    const int zoom = ShownFields().zoom;
    // The ring's size and the zoom change only between runs, on this thread.
    const bool offerSvg = session_.view().VisibleColumns() <= MaxSvgSide && session_.view().VisibleRows() <= MaxSvgSide;
    const QString path = prompts.chooseSaveFile(this, offerSvg);
    if (path.isEmpty()) return;
    if (IsSvgName(path) && !offerSvg) return prompts.message(this, QMessageBox::Warning, SvgTooLargeMessage);
    QDir::setCurrent(QFileInfo(path).absolutePath());
    // A run's session is its own: its picture is saved without a recipe.
    std::string recipe;
    if (RunStillActive()) {
        frame_.CopyTo(savedSurface_);
    } else {
        savedSurface_ = session_.view().Surface();
        recipe = FormatRecipe(session_.PictureRecipe());
    }
    const std::string name = QFile::encodeName(path).toStdString();
    try {
        if (IsSvgName(path))
            WriteSvgPicture(savedSurface_, zoom, recipe, name);
        else
            ExportRegionPng(savedSurface_, {0, 0, savedSurface_.Width(), savedSurface_.Height(), name},
                            FileKind::Document);
    } catch (const FileError& error) {
        ShowFileError(error);
    }
}

}  // namespace brindle
