#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

namespace brindle {

// Sees a top-level window destroyed from outside the program (another
// client's XDestroyWindow, a window manager or compositor that crashed)
// and closes it the program's own way, so that its run stops and the
// program ends instead of running on with no window. Only the X11 platform
// reports such a thing; elsewhere it watches nothing.
//
// Window's thread only; installed on the application for the window's life.
class WindowGoneWatcher final : public QAbstractNativeEventFilter {
public:
    explicit WindowGoneWatcher(QWidget* window);
    ~WindowGoneWatcher() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> window_;
};

}  // namespace brindle
