// The commands for exploring beyond one seed cell: moving through the
// rules, the first row a reset seeds, the speed of a continuous run,
// following it, zooming with the wheel; and the status line that shows them.

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <charconv>

#include "resources/dialog_templates.h"
#include "session/status_text.h"
#include "window/automaton_dialog.h"
#include "window/field_parsing.h"
#include "window/rule_atlas.h"

namespace brindle {

namespace {

constexpr const char* PatternMessage = "A pattern holds only the digits 0 and 1, at least one of them.";

std::optional<std::uint64_t> ParseSeed(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return seed;
}

}  // namespace

// As typing the number into the field would: boxes and field follow. A run
// takes the new rule at once and goes on; otherwise the rule grows anew.
void AutomatonDialog::SetRule(int rule) {
    if (!ReadControls()) return;
    Apply([rule](Session& s, RunUpdates&) { s.SetRule(rule); }, Shows::Controls);
    BrowseIfIdle();
}

// The change is made by whoever holds the session, so that changes given
// faster than a run takes them add up. No change: a random rule.
void AutomatonDialog::ChangeRule(int (*change)(int rule)) {
    if (!ReadControls()) return;
    Apply([change](Session& s, RunUpdates&) { s.SetRule(change ? change(s.Rule()) : s.RandomRule()); },
          Shows::Controls);
    BrowseIfIdle();
}

void AutomatonDialog::ResetIfIdle() {
    if (!RunActive() && Control(IdReset)->isEnabled()) StartReset();
}

void AutomatonDialog::BrowseIfIdle() {
    if (RunActive() || !Control(IdReset)->isEnabled()) return;
    pendingShows_ = Shows::Status;  // a random row's fresh seed
    SetControlsEnabled(false, false);
    Launch(RunEngine::RunKind::Browse);
}

void AutomatonDialog::ChooseFirstRow(FirstRow::Mode mode) {
    Apply([mode](Session& s, RunUpdates&) { s.ChooseFirstRow(mode); }, Shows::Status);
    ResetIfIdle();
}

// A pattern that is not one changes nothing, the checked mode included.
void AutomatonDialog::AskPattern() {
    const QString current = QString::fromStdString(ShownFields().firstRow.pattern);
    const auto text = prompts.askText(this, "Pattern", "The first row's cells, 0 for dead and 1 for live:", current);
    const auto pattern = text ? ParsePattern(text->toStdString()) : std::nullopt;
    if (text && !pattern) prompts.message(this, QMessageBox::Warning, PatternMessage);
    if (!pattern) return ShowStatusFrom(ShownFields());
    Apply([pattern = *pattern](Session& s, RunUpdates&) { s.SetPattern(pattern); }, Shows::Status);
    ResetIfIdle();
}

void AutomatonDialog::AskDensity() {
    const SessionFields fields = ShownFields();
    const auto text = prompts.askText(
        this, "Density", "Live cells in a random row, in percent:", QString::number(fields.firstRow.density));
    if (!text) return;
    const auto density = ParseRuleNumberField(text->toStdString());
    if (!density || *density < FirstRow::MinDensity || *density > FirstRow::MaxDensity) {
        prompts.message(this, QMessageBox::Warning,
                        QString(RangeMessageTemplate).arg(FirstRow::MinDensity).arg(FirstRow::MaxDensity));
        return;
    }
    Apply([density = *density](Session& s, RunUpdates&) { s.SetDensity(density); }, Shows::Status);
    if (fields.firstRow.mode == FirstRow::Mode::Random) ResetIfIdle();
}

// An empty seed lets every reset draw a fresh one.
void AutomatonDialog::AskSeed() {
    const SessionFields fields = ShownFields();
    const auto text = prompts.askText(this, "Seed", "The seed of random rows; empty for a fresh seed at every reset:",
                                      QString::number(fields.firstRow.seed));
    if (!text) return;
    const auto seed = ParseSeed(*text);
    if (!seed && !text->trimmed().isEmpty()) {
        prompts.message(this, QMessageBox::Warning,
                        QString(RangeMessageTemplate).arg("0").arg(QString::number(UINT64_MAX)));
        return;
    }
    Apply([seed](Session& s, RunUpdates&) { s.SetSeed(seed); }, Shows::Status);
    if (fields.firstRow.mode == FirstRow::Mode::Random) ResetIfIdle();
}

void AutomatonDialog::SetEdges(Edges edges) {
    Apply([edges](Session& s, RunUpdates&) { s.SetEdges(edges); }, Shows::Status);
    ResetIfIdle();
}

void AutomatonDialog::SetSpeed(int stepsPerSecond) {
    Apply([stepsPerSecond](Session& s, RunUpdates&) { s.SetSpeed(stepsPerSecond); }, Shows::Status);
}

void AutomatonDialog::ChangeSpeed(int steps) {
    Apply([steps](Session& s, RunUpdates&) { s.SetSpeed(ChangedSpeed(s.Fields().speed, steps)); }, Shows::Status);
}

void AutomatonDialog::SetFollow(bool on) {
    Apply([on](Session& s, RunUpdates&) { s.SetFollow(on); }, Shows::Status);
}

// Like "+" and "-", but around the cell under the pointer; not during a
// run, while the buttons are disabled.
void AutomatonDialog::ZoomAtPointer(int delta, QPoint at) {
    if (!Control(delta > 0 ? IdZoomIn : IdZoomOut)->isEnabled()) return;
    Apply([=](Session& s, RunUpdates& updates) { s.ZoomAround(delta, at.x(), at.y(), updates); }, Shows::Nothing);
}

// The atlas goes when closed, and its thread with it. A closed atlas is
// hidden until its deletion comes round; F2 meanwhile opens a new one.
void AutomatonDialog::OpenAtlas() {
    if (atlas_ && atlas_->isHidden()) atlas_.clear();
    if (!atlas_) {
        atlas_ = new RuleAtlas(this, [this](int rule) { SetRule(rule); });
        atlas_->setAttribute(Qt::WA_DeleteOnClose);
        // Never larger than the screen's room for windows, frames included.
        const QSize room = screen()->availableSize() * 9 / 10;
        atlas_->resize(atlas_->size().boundedTo(room));
    }
    const SessionFields fields = ShownFields();
    atlas_->SetFirstRow(fields.firstRow, fields.ringWidth, fields.edges);
    atlas_->SetCurrentRule(fields.Rule());
    atlas_->show();
    atlas_->raise();
    atlas_->activateWindow();
}

// The status line, the menus' checks and the atlas, as the fields are.
void AutomatonDialog::ShowStatusFrom(const SessionFields& fields) {
    lastFields_ = fields;
    if (atlas_) {
        atlas_->SetFirstRow(fields.firstRow, fields.ringWidth, fields.edges);
        atlas_->SetCurrentRule(fields.Rule());
    }
    measuresPanel_->SetDifferenceShown(fields.flip.has_value());
    ShowMenuChecks(fields);
    ShowStatusLine();
}

void AutomatonDialog::ShowStatusLine() {
    statusLine_->setText(QString::fromStdString(StatusText(lastFields_) +
                                                MeasuresText(shownCycle_, shownDifference_, lastFields_.flip)));
}

void AutomatonDialog::ShowMeasures(const std::vector<MeasurePoint>& points, const std::optional<Cycle>& cycle,
                                   const std::optional<int>& difference) {
    if (!points.empty()) {
        if (points.front().generation == 0) measuresPanel_->Clear(lastFields_.ringWidth);  // a reset
        measuresPanel_->Append(points);
    }
    if (cycle == shownCycle_ && difference == shownDifference_) return;
    shownCycle_ = cycle;
    shownDifference_ = difference;
    ShowStatusLine();
}

// The session measures every generation whether the panel is shown or
// not, and the panel is fed all along: opening it changes nothing the run
// has found.
void AutomatonDialog::OpenMeasures() {
    measuresPanel_->show();
    measuresPanel_->raise();
    measuresPanel_->activateWindow();
}

void AutomatonDialog::SetDifference(bool on) {
    Apply(
        [on](Session& s, RunUpdates& updates) {
            s.SetFlipAtSeed(on);
            s.Redraw(updates);
            updates.SetPosition(0);
        },
        Shows::Status);
}

// The column under the pointer, if the pointer is on the picture.
void AutomatonDialog::DifferAt(QPoint at) {
    Apply(
        [at](Session& s, RunUpdates& updates) {
            s.SetFlipAtPointer(at.x(), at.y());
            s.Redraw(updates);
            updates.SetPosition(0);
        },
        Shows::Status);
}

}  // namespace brindle
