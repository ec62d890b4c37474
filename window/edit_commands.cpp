// Going back a step or a stroke, far ahead to a generation, and recipes:
// a run as one line of text on the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>
#include <variant>

#include "core/recipe.h"
#include "window/automaton_dialog.h"
#include "window/field_parsing.h"

namespace brindle {

// Between runs only: the item is disabled during one.
void AutomatonDialog::StepBack() {
    if (RunStillActive()) return;
    Apply(
        [](Session& s, RunUpdates& updates) {
            if (s.StepBack(updates)) updates.SetStepReadout(s.automaton().generation);
        },
        Shows::Nothing);
}

// A far jump runs like Auto: the button is checked, and clearing it (or
// Esc) stops the jump. A refused entry is asked for again, as typed.
void AutomatonDialog::AskGoTo() {
    if (RunStillActive()) return;
    const std::int64_t current = session_.automaton().generation;
    QString typed = QString::number(current);
    std::optional<std::int64_t> generation;
    while (!generation) {
        const auto text = prompts.askText(
            this, "Go to generation",
            QString("The generation to go to, 0 to %1, or +N and -N from here:").arg(Session::MaxGeneration), typed);
        if (!text) return;
        generation = ParseGoToGeneration(text->toStdString(), current, Session::MaxGeneration);
        if (!generation)
            prompts.message(this, QMessageBox::Warning,
                            QString(RangeMessageTemplate).arg(0).arg(Session::MaxGeneration));
        typed = *text;
    }
    ReadControls();
    jumping_ = true;
    autoButton_->setChecked(true);
    SetControlsEnabled(false, true);
    Launch(RunEngine::RunKind::GoTo, *generation);
}

void AutomatonDialog::CopyRecipe() {
    if (RunStillActive()) return;
    QApplication::clipboard()->setText(QString::fromStdString(FormatRecipe(session_.PictureRecipe())));
}

// A recipe takes the run it describes and goes to the last generation of
// its picture: generation + generations - 1 when it gives both, else its
// generation. One that cannot be taken changes nothing and says why.
void AutomatonDialog::PasteRecipe() {
    if (RunStillActive()) return;
    const auto parsed = ParseRecipe(QApplication::clipboard()->text().toStdString());
    if (const auto* error = std::get_if<RecipeError>(&parsed))
        return prompts.message(this, QMessageBox::Warning, QString::fromStdString(error->message));
    const Recipe& recipe = std::get<Recipe>(parsed);
    const int width = session_.automaton().cellsWide;
    if (recipe.Gives(RecipeKey::Width) && recipe.width != width) {
        return prompts.message(this, QMessageBox::Warning,
                               QString("The recipe's ring is %1 cells wide, this window's %2: widen or narrow the "
                                       "window, or change the recipe's width.")
                                   .arg(recipe.width)
                                   .arg(width));
    }
    std::int64_t target = recipe.generation;
    if (recipe.Gives(RecipeKey::Generations)) target += recipe.generations - 1;
    Apply([recipe](Session& s, RunUpdates&) { s.TakeRecipe(recipe); }, Shows::Controls);
    pendingShows_ = Shows::Status;  // a fresh seed
    jumping_ = true;
    autoButton_->setChecked(true);
    SetControlsEnabled(false, true);
    Launch(RunEngine::RunKind::Replay, std::min(target, Session::MaxGeneration));
}

void AutomatonDialog::SetGrowWhenBrowsing(bool on) {
    Apply([on](Session& s, RunUpdates&) { s.SetGrowWhenBrowsing(on); }, Shows::Status);
}

// Esc stops a jump; otherwise it closes the window, as in any dialog.
void AutomatonDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && jumping_ && RunActive() &&
        autoButton_->isChecked()) {
        autoButton_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace brindle
