// "&Save..." and "&Generate": the picture and the catalogue written to files.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "export/catalogue.h"
#include "export/file_error.h"
#include "export/png_export.h"
#include "window/automaton_dialog.h"

namespace brindle {

namespace {
constexpr const char* CatalogueFolder = "Pics";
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
    CatalogueSteps(AutomatonDialog& dialog, CatalogueStage& stage, const FieldSnapshot& window)
        : dialog_(dialog), stage_(stage), window_(window) {}
    void WriteControls() override {
        const Automaton& a = stage_.automaton;
        dialog_.WriteControlsFrom(
            {stage_.view.showMask, a.ruleFlags, a.ruleNumber, window_.firstRow, window_.ringWidth});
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
    void ShowUpdates() { updates_.ShowOn(dialog_.progressBar_, dialog_.stepReadout_); }

private:
    void EndRun(std::int64_t generation) {
        updates_.SetStepReadout(generation);
        updates_.SetPosition(0);
        dialog_.SetControlsEnabled(true, false);
    }
    AutomatonDialog& dialog_;
    CatalogueStage& stage_;
    FieldSnapshot window_;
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
    const FieldSnapshot window = WithState([&](Automaton&, View&) { return FieldValues(); });
    stage.view.showMask = window.showMask;
    CatalogueSteps steps(*this, stage, window);
    std::optional<FileError> failure;
    try {
        brindle::GenerateCatalogue(stage.view, steps, CatalogueFolder);
    } catch (const FileError& error) {
        failure = error;
    }
    NullProgress quiet;
    WithState([&](Automaton& automaton, View& view) {
        automaton.ruleFlags = stage.automaton.ruleFlags;
        automaton.ruleNumber = stage.automaton.ruleNumber;
        automaton.firstRow = FirstRow{};
        automaton.ResetGrid(quiet);
        while (automaton.generation < stage.automaton.generation) automaton.ComputeNextGeneration(quiet);
        automaton.firstRow = window.firstRow;
        view.zoom = stage.view.zoom;
        // The same columns around this ring's own seed, which a grown
        // window has further right.
        view.offsetX = stage.view.offsetX + automaton.seedColumn - stage.automaton.seedColumn;
        view.ClampOffsets();
        view.RedrawView(quiet);
    });
    ShowZoom(stage.view.zoom);
    steps.ShowUpdates();
    if (failure) return ShowFileError(*failure);
    statusLine_->setText(QString("%1 files written to %2")
                             .arg(CatalogueFileCount())
                             .arg(QDir::toNativeSeparators(QDir(CatalogueFolder).absolutePath())));
}

// The picture is copied under the lock and written outside it, so a running
// step goes on meanwhile. The file is the user's document: written through a
// link, keeping its permissions, synced. A failed save says why and leaves
// any file of that name as it was.
void AutomatonDialog::SavePicture() {
    const QString path = prompts.chooseSaveFile(this);
    if (path.isEmpty()) return;
    QDir::setCurrent(QFileInfo(path).absolutePath());
    WithState([this](Automaton&, View& view) { savedSurface_ = view.Surface(); });
    try {
        ExportRegionPng(savedSurface_,
                        {0, 0, savedSurface_.Width(), savedSurface_.Height(), QFile::encodeName(path).toStdString()},
                        FileKind::Document);
    } catch (const FileError& error) {
        ShowFileError(error);
    }
}

}  // namespace brindle
