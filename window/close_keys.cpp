/*
 * Gives a window one QShortcut for each distinct closing key sequence, all wired to the widget's
 * close().
 */
#include "window/close_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace brindle {

void CloseOnWindowKeys(QWidget* window) {
    QList<QKeySequence> closeKeys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence& keys : QKeySequence::keyBindings(QKeySequence::Close))
        if (!closeKeys.contains(keys)) closeKeys.append(keys);
    // The window is each shortcut's parent and so deletes them with itself.
    for (const QKeySequence& keys : closeKeys)
        QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, &QWidget::close);
}

}  // namespace brindle
