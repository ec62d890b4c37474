// The menu bar and the controls' tooltips, made from the command table.

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>

#include "window/automaton_dialog.h"
#include "window/command_table.h"

namespace brindle {

namespace {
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
    for (const Command& command : Commands()) {
        for (int k = 0; command.control != 0 && k < command.controls; ++k)
            Control(command.control + k)->setToolTip(ToolTip(command));
        if (command.menu.empty()) continue;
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
        if (command.check == Command::Check::Choice) {
            QActionGroup*& group = choices[menu];
            if (group == nullptr) group = new QActionGroup(this);
            group->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, &command](bool on) { command.act(*this, on); });
        menuActions_.push_back({&command, action});
    }
    ShowStatusFrom(session_.Fields());
}

void AutomatonDialog::ShowMenuChecks(const SessionFields& fields) {
    for (const auto& [command, action] : menuActions_)
        if (command->checked) action->setChecked(command->checked(fields));
}

void AutomatonDialog::EnableMenus(bool idle) {
    for (const auto& [command, action] : menuActions_) {
        if (!command->duringRun) action->setEnabled(idle && (!command->available || command->available(session_)));
    }
}

}  // namespace brindle
