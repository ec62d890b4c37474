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
// rule; the picture is drawn once a rule's run is finished, since the window
// is not repainted before the catalogue ends. Progress and read-out keep
// their latest values, shown when the catalogue ends: shown column by column
// they would cost more than the catalogue itself. Runs on the window's
// thread with the state lock held.
class AutomatonDialog::CatalogueSteps final : public CatalogueHost {
public:
    explicit CatalogueSteps(AutomatonDialog& dialog) : dialog_(dialog) {}
    void WriteControls() override { dialog_.WriteControlsFrom(dialog_.FieldValues()); }
    void ResetRun() override {
        dialog_.automaton_.ResetGrid(updates_);
        EndRun(0);
    }
    void StepRun() override {
        dialog_.automaton_.ComputeNextGeneration(updates_);
        EndRun(dialog_.automaton_.generation);
    }
    void FinishRun() override {
        dialog_.view_.RedrawView(updates_);
        updates_.SetPosition(0);
    }
    // Once the state lock is released.
    void ShowUpdates() { updates_.ShowOn(dialog_.progressBar_, dialog_.stepReadout_); }

private:
    void EndRun(std::int64_t generation) {
        updates_.SetStepReadout(generation);
        updates_.SetPosition(0);
        dialog_.SetControlsEnabled(true, false);
    }
    AutomatonDialog& dialog_;
    LatestRunUpdates updates_;
};

void AutomatonDialog::ShowFileError(const FileError& error) {
    prompts.message(this, QMessageBox::Critical, QString::fromStdString(error.Message()));
}

void AutomatonDialog::GenerateCatalogue() {
    StopRun();
    CatalogueSteps steps(*this);
    std::optional<FileError> failure;
    {
        std::lock_guard<FairMutex> guard(stateLock_);
        try {
            brindle::GenerateCatalogue(view_, steps, CatalogueFolder);
        } catch (const FileError& error) {
            failure = error;
        }
        ShowZoom(view_.zoom);
    }
    steps.ShowUpdates();
    if (failure) ShowFileError(*failure);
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
