#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace brindle {

// Keeps the keyboard focus where the user left it while controls are
// disabled for a run. Qt moves the focus off a control being disabled to the
// next enabled one ("Save...", say, where the next Enter then saves), and a
// field that loses the focus loses its selection. Park() moves the focus
// instead to a widget that acts on no key of its own, so keys reach the
// window (Enter its default button, Esc the window itself), and remembers
// the control with a field's selection; Restore() gives both back, unless
// the user has put the focus somewhere else meanwhile.
//
// Window's thread only.
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* parking) : parking_(parking) {}

    // Before the controls are disabled.
    void Park(const std::vector<QWidget*>& controls);
    // After the controls are enabled again.
    void Restore();

private:
    QWidget* parking_;
    QPointer<QWidget> parked_;
    int selectionStart_ = -1;
    int selectionLength_ = 0;
    int cursor_ = 0;
};

}  // namespace brindle
