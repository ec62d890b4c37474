#include "window/window_gone.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>

namespace brindle {

WindowGoneWatcher::WindowGoneWatcher(QWidget* window) : window_(window) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowGoneWatcher::~WindowGoneWatcher() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The close is queued: the event is handled inside the platform's dispatch.
// Every window closes, so that a message box or chooser open over the lost
// window does not keep the program waiting for an answer.
bool WindowGoneWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !window_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (!window_->testAttribute(Qt::WA_WState_Created) || destroyed->window != window_->winId()) return false;
    QMetaObject::invokeMethod(
        window_, [] { QApplication::closeAllWindows(); }, Qt::QueuedConnection);
    return false;
}

}  // namespace brindle
