/*
 * Moves the focus to the parking widget and later back, carrying a line edit's selection and
 * cursor across.
 */
#include "window/focus_keeper.h"

#include <QLineEdit>

namespace brindle {

void FocusKeeper::Park(const std::vector<QWidget*>& controls) {
    QWidget* control = nullptr;
    for (QWidget* candidate : controls) {
        if (candidate->hasFocus()) control = candidate;
    }
    // With none of the controls focused, one parked earlier stays remembered.
    if (control == nullptr) return;
    parked_ = control;
    // Read before the focus moves, since losing it drops the selection.
    if (const auto* field = qobject_cast<QLineEdit*>(control)) {
        selectionStart_ = field->selectionStart();
        selectionLength_ = field->selectionLength();
        cursor_ = field->cursorPosition();
    }
    parking_->setFocus(Qt::OtherFocusReason);
}

void FocusKeeper::Restore() {
    QWidget* control = parked_;
    // Cleared before the checks, so each Park is answered by at most one Restore, even one that
    // declines.
    parked_ = nullptr;
    if (control == nullptr || !control->isEnabled()) return;
    QWidget* now = control->window()->focusWidget();
    if (now != nullptr && now != parking_) return;  // the user has moved on
    control->setFocus(Qt::OtherFocusReason);
    // A negative length puts the cursor at the left end: 2 to 5 selected leftwards comes back as
    // setSelection(5, -3), cursor at 2.
    if (auto* field = qobject_cast<QLineEdit*>(control)) {
        if (selectionStart_ < 0)
            field->setCursorPosition(cursor_);
        else if (cursor_ == selectionStart_)  // selected leftwards
            field->setSelection(selectionStart_ + selectionLength_, -selectionLength_);
        else
            field->setSelection(selectionStart_, selectionLength_);
    }
}

}  // namespace brindle
