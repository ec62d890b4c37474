#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "resources/dialog_templates.h"
#include "window/automaton_dialog.h"

namespace brindle {

// A started window whose questions are answered by the test: messages are
// recorded, the colour and file choosers return what the test set.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prompts prompts;
        prompts.message = [this](QWidget*, QMessageBox::Icon icon, const QString& text) {
            messages.push_back(text);
            icons.push_back(icon);
        };
        prompts.chooseColor = [this](QWidget*, QColor initial) {
            colorChooserInitial = initial;
            return colorToChoose;
        };
        prompts.chooseSaveFile = [this](QWidget*, bool offerSvg) {
            svgOffered = offerSvg;
            ++saveChoosers;
            return fileToChoose;
        };
        prompts.showAbout = [this](QWidget*) { ++aboutBoxes; };
        prompts.showHelp = [this](QWidget*, const QString& text) { helpTexts.push_back(text); };
        dialog = std::make_unique<AutomatonDialog>(std::move(prompts));
        dialog->show();
        WaitIdle();
    }
    void TearDown() override { dialog.reset(); }

    // Handles events until pred holds; false after the deadline.
    static bool WaitUntil(const std::function<bool()>& pred, int milliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!pred()) {
            if (timer.elapsed() > milliseconds) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::yieldCurrentThread();
        }
        return true;
    }
    // Until no run is active and its last updates have arrived.
    void WaitIdle() {
        ASSERT_TRUE(WaitUntil([&] { return !dialog->Controller().Active() && Button(IdStep)->isEnabled(); }));
        QCoreApplication::processEvents();
    }

    QAbstractButton* Button(int id) const { return static_cast<QAbstractButton*>(dialog->Control(id)); }
    QLineEdit* Field(int id) const { return static_cast<QLineEdit*>(dialog->Control(id)); }
    QString Text(int id) const {
        if (auto* label = qobject_cast<QLabel*>(dialog->Control(id))) return label->text();
        return Field(id)->text();
    }
    QAbstractButton* RuleBox(int k) const { return Button(IdRule000 + k); }
    // The eight rule boxes as "0" and "1", pattern 000 first.
    std::string RuleBoxes() const {
        std::string boxes;
        for (int k = 0; k < 8; ++k) boxes += RuleBox(k)->isChecked() ? '1' : '0';
        return boxes;
    }
    // f(automaton, view) on the session, which the window holds between runs.
    template <class F>
    auto InSession(F&& f) {
        Session& session = dialog->Controller().IdleSession();
        return f(session.automaton(), session.view());
    }
    // The generation: during a run as the step read-out shows it.
    std::int64_t Generation() {
        if (dialog->Controller().Active()) return Text(IdStepReadout).toLongLong();
        return dialog->Controller().IdleSession().automaton().generation;
    }
    int RuleNumber() { return dialog->Controller().IdleSession().Fields().ruleNumber; }
    ColorValue SurfacePixel(int px, int py) {
        return dialog->Controller().IdleSession().view().Surface().Pixel(px, py);
    }
    // The command group, Auto counted only when asked.
    bool GroupEnabled(bool includingAuto) const {
        for (int id : CommandGroup)
            if ((id != IdAuto || includingAuto) && !dialog->Control(id)->isEnabled()) return false;
        return true;
    }
    bool GroupDisabled() const {
        for (int id : CommandGroup)
            if (id != IdAuto && dialog->Control(id)->isEnabled()) return false;
        return true;
    }

    std::unique_ptr<AutomatonDialog> dialog;
    std::vector<QString> messages;
    std::vector<QMessageBox::Icon> icons;
    std::optional<QColor> colorToChoose;
    QColor colorChooserInitial;
    QString fileToChoose;
    // Whether the last save chooser offered SVG.
    bool svgOffered = false;
    int saveChoosers = 0;
    int aboutBoxes = 0;
    std::vector<QString> helpTexts;
};

}  // namespace brindle
