// The menu bar and the controls' tooltips, made from the command table.

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>

#include "session/command_table.h"
#include "session/explorer.h"
#include "window/automaton_dialog.h"

namespace brindle {

namespace {
// The help text, followed by the key in parentheses as the platform writes it; a command without a
// key gets the help alone.
QString ToolTip(const Command& command) {
    QString tip = QString::fromStdString(command.help);
    if (!command.key.empty())
        tip +=
            QString(" (%1)").arg(QKeySequence(QString::fromStdString(command.key)).toString(QKeySequence::NativeText));
    return tip;
}
}  // namespace

// Menu titles and mnemonics clash neither with each other nor with the
// window's own S, A, R and C.
void AutomatonDialog::BuildMenu() {
    std::map<std::string, QMenu*> menus;
    std::map<QMenu*, QActionGroup*> choices;
    for (std::size_t index = 0; index < Commands().size(); ++index) {
        const Command& command = Commands()[index];
        // Done before the menu test below, so a command that has no menu still gives its controls
        // their tooltips. With control 40 and controls 3, widgets 40, 41 and 42 share one text.
        for (int k = 0; command.control != 0 && k < command.controls; ++k)
            Control(command.control + k)->setToolTip(ToolTip(command));
        if (command.menu.empty()) continue;
        // A reference to the map's slot, null on first use, so the assignment below stores the new
        // menu. Menus thus appear in the order the table first names them.
        QMenu*& menu = menus[command.menu];
        if (menu == nullptr) {
            menu = menuBar_->addMenu(QString::fromStdString(command.menu));
            menu->setToolTipsVisible(true);
        }
        if (command.startsGroup) menu->addSeparator();
        QAction* action = menu->addAction(QString::fromStdString(command.title));
        action->setToolTip(ToolTip(command));
        if (!command.key.empty()) action->setShortcut(QKeySequence(QString::fromStdString(command.key)));
        if (command.check != Command::Check::None) action->setCheckable(true);
        // One group a menu, exclusive by Qt's default: all Choice commands of a menu exclude each
        // other.
        if (command.check == Command::Check::Choice) {
            QActionGroup*& group = choices[menu];
            if (group == nullptr) group = new QActionGroup(this);
            group->addAction(action);
        }
        // The lambda holds a reference into Commands(), so the table's entries must stay in place
        // while the actions live.
        connect(action, &QAction::triggered, this, [this, &command](bool on) { explorer_.Invoke(command, on); });
        menuActions_.push_back({index, action});
    }
}

void AutomatonDialog::ShowFields(const SessionFields& fields) {
    for (const auto& [index, action] : menuActions_) {
        const Command& command = Commands()[index];
        // setChecked emits toggled but not triggered, so showing the state never invokes the
        // command again.
        if (command.checked) action->setChecked(command.checked(fields));
    }
    if (atlas_) {
        atlas_->SetFirstRow(fields.firstRow, fields.ringWidth, fields.edges);
        atlas_->SetCurrentRule(fields.Rule());
    }
    if (basins_) basins_->SetRule(fields.Rule(), fields.edges);
    if (derrida_) derrida_->SetRun(fields.Rule(), fields.ringWidth, fields.edges);
    measuresPanel_->SetDifferenceShown(fields.flip.has_value());
}

}  // namespace brindle
