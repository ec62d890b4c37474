// The menu bar, and the commands for exploring beyond one seed cell: moving
// through the rules, the first row a reset seeds, the speed of a continuous
// run, following it, zooming with the wheel; and the status line that shows
// them.

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <charconv>
#include <random>
#include <tuple>

#include "core/rule_facts.h"
#include "resources/dialog_templates.h"
#include "resources/strings.h"
#include "window/automaton_dialog.h"
#include "window/field_parsing.h"
#include "window/picture_widget.h"
#include "window/rule_atlas.h"

namespace brindle {

namespace {

// The rates a continuous run can keep, fastest first; 0 is full speed.
constexpr int Speeds[] = {0, 1000, 300, 100, 30, 10};

constexpr const char* PatternMessage = "A pattern holds only the digits 0 and 1, at least one of them.";
// Longer patterns show their start in the status line.
constexpr int ShownPatternCharacters = 40;

QString SpeedName(int rate) { return rate == 0 ? "Full speed" : QString("%1 per second").arg(rate); }

std::optional<std::uint64_t> ParseSeed(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return seed;
}

}  // namespace

// Menu titles and mnemonics clash neither with each other nor with the
// window's own S, A, R and C.
void AutomatonDialog::BuildMenu() {
    QMenu* file = menuBar_->addMenu("&File");
    file->addAction("&Save...", QKeySequence::Save, this, [this] { SavePicture(); });
    file->addAction(QString::fromUtf8(LoadString(StringGenerate)), this,
                    [this] { HandleSystemCommand(CommandGenerate); });
    file->addSeparator();
    file->addAction("&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { reject(); });

    QMenu* rule = menuBar_->addMenu("Ru&le");
    rule->addAction("&Next rule", QKeySequence(Qt::Key_PageDown), this, [this] { SetRule(CurrentRule() + 1); });
    rule->addAction("&Previous rule", QKeySequence(Qt::Key_PageUp), this, [this] { SetRule(CurrentRule() - 1); });
    rule->addAction("Ran&dom rule", this, [this] { SetRule(std::uniform_int_distribution<int>(0, 255)(random_)); });
    rule->addSeparator();
    rule->addAction("&Mirror", this, [this] { SetRule(MirrorRule(CurrentRule())); });
    rule->addAction("&Complement", this, [this] { SetRule(ComplementRule(CurrentRule())); });
    rule->addAction("Mirror &and complement", this, [this] { SetRule(MirrorComplementRule(CurrentRule())); });

    QMenu* firstRow = menuBar_->addMenu("First r&ow");
    auto* modes = new QActionGroup(this);
    const auto addMode = [&](const char* text, FirstRow::Mode mode, auto command) {
        QAction* action = firstRow->addAction(text, this, command);
        action->setCheckable(true);
        modes->addAction(action);
        modeActions_[static_cast<int>(mode)] = action;
    };
    addMode("&Single cell", FirstRow::Mode::SingleCell, [this] { ChooseFirstRow(FirstRow::Mode::SingleCell); });
    addMode("&Random row", FirstRow::Mode::Random, [this] { ChooseFirstRow(FirstRow::Mode::Random); });
    addMode("&Pattern...", FirstRow::Mode::Pattern, [this] { AskPattern(); });
    firstRow->addSeparator();
    firstRow->addAction("&Density...", this, [this] { AskDensity(); });
    firstRow->addAction("S&eed...", this, [this] { AskSeed(); });

    QMenu* speed = menuBar_->addMenu("Spee&d");
    auto* rates = new QActionGroup(this);
    for (int rate : Speeds) {
        QAction* action = speed->addAction(SpeedName(rate), this, [this, rate] { SetSpeed(rate); });
        action->setCheckable(true);
        rates->addAction(action);
        speedActions_.push_back(action);
    }
    speed->addSeparator();
    speed->addAction("&Faster", QKeySequence(Qt::CTRL | Qt::Key_Up), this, [this] { ChangeSpeed(-1); });
    speed->addAction("S&lower", QKeySequence(Qt::CTRL | Qt::Key_Down), this, [this] { ChangeSpeed(+1); });

    QMenu* view = menuBar_->addMenu("&View");
    view->addAction("Zoom &in", QKeySequence(Qt::Key_Plus), this, [this] {
        if (Control(IdZoomIn)->isEnabled()) ZoomIn();
    });
    view->addAction("Zoom &out", QKeySequence(Qt::Key_Minus), this, [this] {
        if (Control(IdZoomOut)->isEnabled()) ZoomOut();
    });
    followAction_ = view->addAction("&Follow the run", this, [this](bool on) { follow_.store(on); });
    followAction_->setCheckable(true);
    view->addSeparator();
    view->addAction("Rule &atlas", QKeySequence(Qt::Key_F2), this, [this] { OpenAtlas(); });

    QMenu* help = menuBar_->addMenu("&Help");
    help->addAction("&Keys and mouse", QKeySequence(Qt::Key_F1), this, [this] { ShowHelp(); });
    help->addAction(QString::fromUtf8(LoadString(StringAbout)), this, [this] { HandleSystemCommand(CommandAbout); });
    SyncMenus();
}

void AutomatonDialog::SyncMenus() {
    const FirstRow::Mode mode = WithState([](Automaton& a, View&) { return a.firstRow.mode; });
    modeActions_[static_cast<int>(mode)]->setChecked(true);
    for (std::size_t k = 0; k < speedActions_.size(); ++k) speedActions_[k]->setChecked(Speeds[k] == pacer_.Rate());
}

int AutomatonDialog::CurrentRule() {
    return WithState([](Automaton& a, View&) { return RuleFromFlags(a.ruleFlags); });
}

// As typing the number into the field would: boxes and field follow. A run
// takes the new rule at once and goes on; otherwise the rule grows anew.
void AutomatonDialog::SetRule(int rule) {
    ruleNumberField_->setText(QString::number((rule % 256 + 256) % 256));
    ApplyRuleNumber();
    ResetIfIdle();
}

void AutomatonDialog::ResetIfIdle() {
    if (!RunActive() && Control(IdReset)->isEnabled()) StartReset();
}

void AutomatonDialog::ChooseFirstRow(FirstRow::Mode mode) {
    WithState([mode](Automaton& a, View&) { a.firstRow.mode = mode; });
    SyncMenus();
    ShowStatus();
    ResetIfIdle();
}

// A pattern that is not one changes nothing, the checked mode included.
void AutomatonDialog::AskPattern() {
    const QString current = QString::fromStdString(WithState([](Automaton& a, View&) { return a.firstRow.pattern; }));
    const auto text = prompts.askText(this, "Pattern", "The first row's cells, 0 for dead and 1 for live:", current);
    const auto pattern = text ? ParsePattern(text->toStdString()) : std::nullopt;
    if (text && !pattern) prompts.message(this, QMessageBox::Warning, PatternMessage);
    if (pattern) WithState([&](Automaton& a, View&) { a.firstRow.pattern = *pattern; });
    if (pattern) return ChooseFirstRow(FirstRow::Mode::Pattern);
    SyncMenus();
}

void AutomatonDialog::AskDensity() {
    const int current = WithState([](Automaton& a, View&) { return a.firstRow.density; });
    const auto text =
        prompts.askText(this, "Density", "Live cells in a random row, in percent:", QString::number(current));
    if (!text) return;
    const auto density = ParseRuleNumberField(text->toStdString());
    if (!density || *density < FirstRow::MinDensity || *density > FirstRow::MaxDensity) {
        prompts.message(this, QMessageBox::Warning,
                        QString(RangeMessageTemplate).arg(FirstRow::MinDensity).arg(FirstRow::MaxDensity));
        return;
    }
    const bool random = WithState([&](Automaton& a, View&) {
        a.firstRow.density = *density;
        return a.firstRow.mode == FirstRow::Mode::Random;
    });
    ShowStatus();
    if (random) ResetIfIdle();
}

// An empty seed lets every reset draw a fresh one.
void AutomatonDialog::AskSeed() {
    const std::uint64_t current = WithState([](Automaton& a, View&) { return a.firstRow.seed; });
    const auto text = prompts.askText(
        this, "Seed", "The seed of random rows; empty for a fresh seed at every reset:", QString::number(current));
    if (!text) return;
    const auto seed = ParseSeed(*text);
    if (!seed && !text->trimmed().isEmpty()) {
        prompts.message(this, QMessageBox::Warning,
                        QString(RangeMessageTemplate).arg("0").arg(QString::number(UINT64_MAX)));
        return;
    }
    seedFixed_ = seed.has_value();
    const bool random = WithState([&](Automaton& a, View&) {
        if (seed) a.firstRow.seed = *seed;
        return a.firstRow.mode == FirstRow::Mode::Random;
    });
    ShowStatus();
    if (random) ResetIfIdle();
}

void AutomatonDialog::DrawFreshSeed() {
    if (seedFixed_) return;
    const std::uint64_t seed = (std::uint64_t{random_()} << 32) | random_();
    WithState([seed](Automaton& a, View&) {
        if (a.firstRow.mode == FirstRow::Mode::Random) a.firstRow.seed = seed;
    });
}

void AutomatonDialog::SetSpeed(int stepsPerSecond) {
    pacer_.SetRate(stepsPerSecond);
    SyncMenus();
    ShowStatus();
}

// steps: -1 one speed faster, +1 one slower, within the list.
void AutomatonDialog::ChangeSpeed(int steps) {
    const int count = static_cast<int>(std::size(Speeds));
    int at = 0;
    while (at < count && Speeds[at] != pacer_.Rate()) ++at;
    SetSpeed(Speeds[std::clamp(at + steps, 0, count - 1)]);
}

void AutomatonDialog::SetFollow(bool on) {
    followAction_->setChecked(on);
    follow_.store(on);
}

// Like "+" and "-", but around the cell under the pointer; not during a
// run, while the buttons are disabled.
void AutomatonDialog::ZoomAtPointer(int delta, QPoint at) {
    if (!Control(delta > 0 ? IdZoomIn : IdZoomOut)->isEnabled()) return;
    const Rect r = view_.viewRect;
    if (!InsideView(r, at.x(), at.y())) return;
    const int zoom = WithState([&](Automaton&, View& view) {
        if (!view.ZoomAround(delta, at.x() - r.left, at.y() - r.top)) return 0;
        view.RedrawView(redrawUpdates_);
        return int{view.zoom};
    });
    if (zoom == 0) return;
    ShowZoom(zoom);
    redrawUpdates_.SetPosition(0);
    ShowRedrawUpdates();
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
    const auto [firstRow, width, rule] = WithState(
        [](Automaton& a, View&) { return std::tuple(a.firstRow, int{a.cellsWide}, RuleFromFlags(a.ruleFlags)); });
    atlas_->SetFirstRow(firstRow, width);
    atlas_->SetCurrentRule(rule);
    atlas_->show();
    atlas_->raise();
    atlas_->activateWindow();
}

void AutomatonDialog::ShowStatus() {
    const FieldSnapshot fields = WithState([this](Automaton&, View&) { return FieldValues(); });
    ShowStatusFrom(fields);
}

void AutomatonDialog::ShowStatusFrom(const FieldSnapshot& fields) {
    const int rule = RuleFromFlags(fields.ruleFlags);
    const FirstRow& first = fields.firstRow;
    if (atlas_) {
        atlas_->SetFirstRow(first, fields.ringWidth);
        atlas_->SetCurrentRule(rule);
    }
    QString firstRow = "single cell";
    if (first.mode == FirstRow::Mode::Random) {
        firstRow = QString("random, %1 % live, seed %2%3")
                       .arg(first.density)
                       .arg(QString::number(first.seed), seedFixed_ ? " (fixed)" : "");
    } else if (first.mode == FirstRow::Mode::Pattern) {
        QString pattern = QString::fromStdString(first.pattern);
        if (pattern.size() > ShownPatternCharacters) pattern = pattern.left(ShownPatternCharacters) + "...";
        firstRow = "pattern " + pattern;
    }
    statusLine_->setText(QString("%1\nFirst row: %2.  Speed: %3.")
                             .arg(RuleAtlas::Facts(rule), firstRow,
                                  pacer_.Rate() == 0 ? QString("full") : QString("%1 a second").arg(pacer_.Rate())));
}

}  // namespace brindle
