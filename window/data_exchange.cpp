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
// During a run the rule's controls are disabled and show the run's last
// report, which may be behind the rule commands already posted: they are
// not read then, so that a reading never takes a rule back.
bool AutomatonDialog::ReadControls() {
    const bool running = RunStillActive();
    ControlReading reading;
    std::optional<std::uint8_t>* const channels[3] = {&reading.red, &reading.green, &reading.blue};
    QLineEdit* failed = nullptr;
    for (int k = 0; k < 3 && failed == nullptr; ++k) {
        *channels[k] = ParseColorField(FieldText(colorFields_[k]));
        if (!*channels[k]) failed = colorFields_[k];
    }
    std::optional<int> number;
    if (failed == nullptr) {
        reading.showMask = showMaskBox_->isChecked();
        if (!running) {
            std::array<std::int32_t, 8> flags{};
            for (int k = 0; k < 8; ++k) flags[k] = ruleBoxes_[k]->isChecked() ? 1 : 0;
            reading.ruleFlags = flags;
            number = ParseRuleNumberField(FieldText(ruleNumberField_));
            if (number) reading.ruleNumber = static_cast<std::int16_t>(*number);
        }
    }
    Apply([reading](Session& s, RunUpdates&) { s.Read(reading); }, Shows::Nothing);
    if (failed != nullptr) {
        FailField(failed, ColorMessage);
        return false;
    }
    if (running) return true;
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

void AutomatonDialog::WriteControls() { WriteControlsFrom(ShownFields()); }

void AutomatonDialog::WriteControlsFrom(const SessionFields& fields) {
    SetTextIfChanged(colorFields_[0], QString::number(fields.paintColor.red));
    SetTextIfChanged(colorFields_[1], QString::number(fields.paintColor.green));
    SetTextIfChanged(colorFields_[2], QString::number(fields.paintColor.blue));
    showMaskBox_->setChecked(fields.showMask);
    for (int k = 0; k < 8; ++k) ruleBoxes_[k]->setChecked(fields.ruleFlags[k] != 0);
    SetTextIfChanged(ruleNumberField_, QString::number(fields.ruleNumber));
    ShowStatusFrom(fields);
}

}  // namespace brindle
