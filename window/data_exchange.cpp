// The data exchange: fields to controls and back, with the validation
// messages of the number fields.

#include <QCheckBox>
#include <QLineEdit>

#include "window/automaton_dialog.h"
#include "window/field_parsing.h"

namespace brindle {

namespace {

// Leaves a field whose text is already right alone, caret and selection too.
void SetTextIfChanged(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

std::string FieldText(const QLineEdit* field) { return field->text().left(FieldCharacters).toStdString(); }

}  // namespace

void AutomatonDialog::FailField(QLineEdit* field, const QString& message) {
    prompts.message(this, QMessageBox::Warning, message);
    field->setFocus();
    field->selectAll();
}

// Reads the controls in order: R, G, B, Show mask, the eight rule boxes, the
// rule number. The first field that fails shows its message and ends the
// reading; the fields read before it keep their new values, and a readable
// rule number out of range is stored before its message.
bool AutomatonDialog::ReadControls() {
    std::uint8_t* const channels[3] = {&paintColor.red, &paintColor.green, &paintColor.blue};
    for (int k = 0; k < 3; ++k) {
        const auto value = ParseColorField(FieldText(colorFields_[k]));
        if (!value) {
            FailField(colorFields_[k], ColorMessage);
            return false;
        }
        *channels[k] = *value;
    }
    std::array<std::int32_t, 8> flags{};
    for (int k = 0; k < 8; ++k) flags[k] = ruleBoxes_[k]->isChecked() ? 1 : 0;
    const auto number = ParseRuleNumberField(FieldText(ruleNumberField_));
    {
        std::lock_guard<FairMutex> guard(stateLock_);
        view_.showMask = showMaskBox_->isChecked();
        automaton_.ruleFlags = flags;
        if (number) automaton_.ruleNumber = *number;
    }
    if (!number) {
        FailField(ruleNumberField_, IntegerMessage);
        return false;
    }
    if (*number < RuleMin || *number > RuleMax) {
        FailField(ruleNumberField_,
                  QString(RangeMessageTemplate).arg(QString::number(RuleMin), QString::number(RuleMax)));
        return false;
    }
    return true;
}

AutomatonDialog::FieldSnapshot AutomatonDialog::FieldValues() const {
    return {view_.showMask, automaton_.ruleFlags, automaton_.ruleNumber, automaton_.firstRow, automaton_.cellsWide};
}

void AutomatonDialog::WriteControls() {
    std::unique_lock<FairMutex> guard(stateLock_);
    const FieldSnapshot fields = FieldValues();
    guard.unlock();
    WriteControlsFrom(fields);
}

void AutomatonDialog::WriteControlsFrom(const FieldSnapshot& fields) {
    SetTextIfChanged(colorFields_[0], QString::number(paintColor.red));
    SetTextIfChanged(colorFields_[1], QString::number(paintColor.green));
    SetTextIfChanged(colorFields_[2], QString::number(paintColor.blue));
    showMaskBox_->setChecked(fields.showMask);
    for (int k = 0; k < 8; ++k) ruleBoxes_[k]->setChecked(fields.ruleFlags[k] != 0);
    SetTextIfChanged(ruleNumberField_, QString::number(fields.ruleNumber));
    ShowStatusFrom(fields);
}

}  // namespace brindle
