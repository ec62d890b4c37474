#pragma once

#include <QApplication>

namespace brindle {

// The program: the application object, the main window run modally, and the
// end of the process when it closes. No state outlives the window.
class AutomatonApp {
public:
    AutomatonApp(int& argc, char** argv);
    int Run();

private:
    QApplication application_;
};

}  // namespace brindle
