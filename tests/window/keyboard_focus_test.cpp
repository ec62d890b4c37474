// The keyboard focus across runs: the control the user left it on has it
// again, as they left it, once the run is over.
#include <QApplication>
#include <QTest>
#include <thread>

#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

class KeyboardFocusTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // A key as the user presses it: to whatever has the focus.
    static void Press(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }
    void PressAndWait(Qt::Key key) {
        Press(key);
        WaitIdle();
    }
};

// However the first show and the end of the first reset are timed, the
// focus starts on "&Step": Space steps, the mask stays off.
TEST_F(KeyboardFocusTest, SpaceRightAfterStartUpSteps) {
    EXPECT_EQ(QApplication::focusWidget(), Button(IdStep));
    PressAndWait(Qt::Key_Space);
    EXPECT_EQ(Generation(), 1);
    EXPECT_FALSE(Button(IdShowMask)->isChecked());
}

TEST_F(KeyboardFocusTest, EnterInAColourFieldStepsEachTimeAndKeepsItsSelection) {
    QLineEdit* green = Field(IdGreen);
    green->setFocus();
    green->setText("12");
    green->setSelection(0, 1);
    for (int press = 1; press <= 3; ++press) {
        PressAndWait(Qt::Key_Return);
        EXPECT_EQ(Generation(), press);
        EXPECT_TRUE(green->hasFocus());
        EXPECT_EQ(green->selectedText(), "1");
    }
    EXPECT_EQ(saveChoosers, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(KeyboardFocusTest, SpaceAfterAClickOnStepStepsAgainAndLeavesTheMaskAlone) {
    for (int id : {IdStep, IdReset}) {
        QTest::mouseClick(Button(id), Qt::LeftButton);
        WaitIdle();
        EXPECT_TRUE(Button(id)->hasFocus()) << id;
    }
    PressAndWait(Qt::Key_Space);  // Reset again
    EXPECT_EQ(Generation(), 0);
    QTest::mouseClick(Button(IdStep), Qt::LeftButton);
    WaitIdle();
    PressAndWait(Qt::Key_Space);
    EXPECT_EQ(Generation(), 2);
    EXPECT_FALSE(Button(IdShowMask)->isChecked());
}

// During the run the keys reach the window: Enter finds "Step" disabled and
// does nothing; nothing else takes it.
TEST_F(KeyboardFocusTest, KeysDuringARunReachNoOtherControl) {
    Field(IdGreen)->setFocus();
    dialog->SetControlsEnabled(false, false);
    Press(Qt::Key_Return);
    Press(Qt::Key_Space);
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(saveChoosers, 0);
    EXPECT_FALSE(Button(IdShowMask)->isChecked());
    dialog->SetControlsEnabled(true, false);
    EXPECT_TRUE(Field(IdGreen)->hasFocus());
}

TEST_F(KeyboardFocusTest, AFailedReadStillSelectsTheBadFieldAfterTheStep) {
    QLineEdit* green = Field(IdGreen);
    Field(IdRuleNumber)->setFocus();
    green->setText("abc");
    PressAndWait(Qt::Key_Return);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Generation(), 1);
    EXPECT_TRUE(green->hasFocus());
    EXPECT_EQ(green->selectedText(), "abc");
}

TEST_F(KeyboardFocusTest, FocusMovedDuringARunStaysWhereTheUserPutIt) {
    Field(IdGreen)->setFocus();
    dialog->SetControlsEnabled(false, false);
    Button(IdShowMask)->setFocus();
    dialog->SetControlsEnabled(true, false);
    EXPECT_TRUE(Button(IdShowMask)->hasFocus());
}

TEST_F(KeyboardFocusTest, ClearingAutoKeepsItsFocus) {
    QTest::mouseClick(Button(IdAuto), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 3; }));
    QTest::mouseClick(Button(IdAuto), Qt::LeftButton);
    WaitIdle();
    EXPECT_TRUE(Button(IdAuto)->hasFocus());
    EXPECT_FALSE(Button(IdAuto)->isChecked());
}

// A command that arrives while a run is active (a button's click that was
// under way when the run started) does what the disabled button does:
// nothing, and no message.
TEST_F(KeyboardFocusTest, ACommandArrivingDuringARunDoesNothing) {
    dialog->Controller().Invoke(CommandId::Speed, 10);
    Button(IdAuto)->click();
    ASSERT_TRUE(dialog->Controller().Active());
    dialog->Controller().Invoke(CommandId::Step);
    dialog->Controller().Invoke(CommandId::Reset);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialog->Controller().Active());
    EXPECT_TRUE(Button(IdAuto)->isChecked());
    Button(IdAuto)->click();
    WaitIdle();
}

// Between a run's end and the frame that shows it the controls are still
// disabled; Auto's click arriving then (a mnemonic's delayed click) starts
// a run that Auto can stop.
TEST_F(KeyboardFocusTest, AutoJustAfterARunEndsStartsARunAutoCanStop) {
    Button(IdStep)->click();
    while (dialog->Controller().Active()) std::this_thread::yield();  // no event handled: the frame has not come
    Button(IdAuto)->setChecked(true);
    emit Button(IdAuto)->clicked(true);
    EXPECT_TRUE(dialog->Controller().Active());
    EXPECT_TRUE(Button(IdAuto)->isChecked());
    EXPECT_TRUE(Button(IdAuto)->isEnabled());
    Button(IdAuto)->click();
    WaitIdle();
    EXPECT_FALSE(Button(IdAuto)->isChecked());
}

}  // namespace
}  // namespace brindle
