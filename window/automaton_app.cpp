#include "window/automaton_app.h"

#include <QColorDialog>

#include "window/app_icon.h"
#include "window/automaton_dialog.h"
#include "window/window_gone.h"

namespace brindle {

AutomatonApp::AutomatonApp(int& argc, char** argv) : application_(argc, argv) {
    QApplication::setApplicationName("brindle");
    // The launcher's name, which docks match the running window against
    // (with the desktop entry's StartupWMClass, the window's class "brindle").
    QGuiApplication::setDesktopFileName("org.brindle.Brindle");
    QApplication::setWindowIcon(AppIcon());
    // The colour chooser's custom colours start white and last as long as
    // the process.
    for (int k = 0; k < QColorDialog::customCount(); ++k) QColorDialog::setCustomColor(k, Qt::white);
}

int AutomatonApp::Run() {
    AutomatonDialog dialog;
    const WindowGoneWatcher gone(&dialog);
    dialog.exec();
    return 0;
}

}  // namespace brindle
