/*
 * Drives the main window through its own buttons, fields and keys, and checks the result on the
 * controls, in the session and in the drawn pixels. Step, Reset and Auto hand their work to a
 * worker thread, so a test looks at the disabled controls straight after the click, before events
 * are handled, and calls WaitIdle() before it reads the session. While a run goes on, progress is
 * followed through Generation(), which then reads the step read-out instead of the session.
 * Messages land in the fixture's lists, so their number is part of what is checked; the last test
 * alone opens a real message box.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <latch>
#include <system_error>

#include "session/status_text.h"
#include "tests/window/dialog_fixture.h"
#include "window/about_dialog.h"
#include "window/app_icon.h"
#include "window/readout_label.h"

namespace brindle {
namespace {

// The start-up picture in cells. At zoom 1 a cell is one surface pixel, so W - 1 and H - 1 are
// also the last pixel column and row.
constexpr int W = 372;
constexpr int H = 297;

// Fixes the state the other tests start from: rule 0, zoom 1, generation 0 and a single live cell
// at column 190 of the first row.
TEST_F(DialogTest, StartsWithTheSeededPictureAndEveryControlEnabled) {
    EXPECT_EQ(dialog->windowTitle(), "Cellular Automaton - 372x297 cells");
    EXPECT_EQ(dialog->width(), 480);  // the controls' width, whatever the status line says
    for (int id : {IdRed, IdGreen, IdBlue, IdRuleNumber}) EXPECT_EQ(Text(id), "0") << id;
    EXPECT_EQ(RuleBoxes(), "00000000");
    EXPECT_FALSE(Button(IdShowMask)->isChecked());
    EXPECT_EQ(Text(IdStepReadout), "0");
    EXPECT_EQ(Text(IdZoomReadout), "x1");
    EXPECT_EQ(Text(IdCoordinates), "(?;?)");
    EXPECT_TRUE(GroupEnabled(true));
    EXPECT_EQ(dialog->ProgressBar()->minimum(), 0);
    // Two units for each column, 744 in all; the Show mask test below works out where a redraw
    // leaves the bar within this range.
    EXPECT_EQ(dialog->ProgressBar()->maximum(), 2 * W);
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(SurfacePixel(190, 0), LiveColor);
    EXPECT_EQ(SurfacePixel(189, 0), DeadColor);
    EXPECT_EQ(SurfacePixel(W - 1, H - 1), DeadColor);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, IconAndAboutBoxShowTheTriangle) {
    const QIcon icon = AppIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
    EXPECT_FALSE(dialog->windowIcon().isNull());

    AboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Brindle");
    QStringList texts;
    bool iconShown = false;
    // One pass collects the texts and notes whether any label carries a picture, since the icon
    // may sit on any of them.
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
        iconShown = iconShown || !label->pixmap().isNull();
    }
    EXPECT_TRUE(iconShown);
    // The project's version, as CMake's project() gives it.
    EXPECT_TRUE(texts.contains("Brindle Version " BRINDLE_PROJECT_VERSION)) << texts.join(" | ").toStdString();
    // A label smaller than its size hint would cut its text, so both directions are compared.
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
    }
}

// Every text has room for itself, inside the window.
TEST_F(DialogTest, EveryTextFitsItsControl) {
    for (const ControlTemplate& c : MainTemplate) {
        // Only check boxes and labels are measured; a template entry for which the window has no
        // control is passed over.
        if (c.kind != ControlKind::CheckBox && c.kind != ControlKind::Label) continue;
        const QWidget* control = dialog->Control(c.id);
        if (control == nullptr) continue;
        EXPECT_GE(control->width(), control->sizeHint().width()) << c.text;
        // QRect's right() is the last column inside the rectangle, x + width - 1, hence the
        // comparison with the canvas width less one.
        EXPECT_LE(control->geometry().right(), dialog->Canvas()->width() - 1) << c.text;
    }
}

// The step count is never cut: short counts in the dialog's font, longer
// ones in a smaller one no less than three quarters of it, and counts still
// too long as a mantissa and a power of ten, their leading digits exact.
TEST_F(DialogTest, TheStepReadoutShowsEveryCountWholeAndReadable) {
    auto* readout = static_cast<QLabel*>(dialog->Control(IdStepReadout));
    const int room = readout->contentsRect().width();
    // Seven digits must still fit in the dialog's font, so Fit() has to hand back the very font it
    // was given.
    EXPECT_EQ(ReadoutLabel::Fit(readout->font(), "1234567", room).font, readout->font());
    // Three quarters in whole pixels, rounded down: a font of 13 pixels gives 39 / 4 = 9.
    const int least = QFontInfo(readout->font()).pixelSize() * 3 / 4;
    // Counts of 6, 13 and 14 digits. The test does not fix which of them are shortened; it checks
    // whichever form Fit() chose.
    for (const std::int64_t count : {std::int64_t{110924}, std::int64_t{1} << 40, std::int64_t{10000000000000}}) {
        const QString text = QString::number(count);
        const auto fitted = ReadoutLabel::Fit(readout->font(), text, room);
        const QFontMetrics metrics(fitted.font);
        // A glyph can reach past its advance, so the wider of advance and bounding box must fit
        // the room.
        EXPECT_LE(std::max(metrics.horizontalAdvance(fitted.text), metrics.boundingRect(fitted.text).right() + 1), room)
            << count;
        EXPECT_GE(QFontInfo(fitted.font).pixelSize(), least) << count;
        if (fitted.text != text) {
            const QString exponent = fitted.text.section(QString::fromUtf8("×10"), 1);
            // Only the exponent's length is compared, not its characters. 2^40 has 13 digits, so
            // its power of ten is 12 and the exponent takes two characters.
            EXPECT_EQ(exponent.size(), QString::number(text.size() - 1).size()) << count;
            const QString mantissa = fitted.text.section(QString::fromUtf8("×10"), 0, 0).remove('.');
            // Without its point the mantissa must be the start of the count, which rules out
            // rounding up: for 1099511627776, 1.09 gives 109 and passes, while 1.10 gives 110 and
            // fails.
            EXPECT_TRUE(text.startsWith(mantissa)) << fitted.text.toStdString();
        }
    }
    EXPECT_LE(readout->geometry().right(), dialog->Canvas()->width() - 1);
}

// What the user sees is the picture widget's own drawing: after a step it
// repaints, and after a fast run its last picture is that of the final
// generation, whatever moment within a display frame the run ended at.
TEST_F(DialogTest, ThePictureShownIsTheLastGenerations) {
    QWidget* picture = dialog->Picture();
    ASSERT_NE(picture, nullptr);
    // Counts the picture's paint events as they pass. The filter returns false so that each event
    // still reaches the widget; true would swallow it and nothing would be drawn.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    picture->installEventFilter(&counter);
    // Compares the widget's own rendering with the session's surface, pixel by pixel. It reads the
    // idle session, so call it only after WaitIdle(), and it needs a device pixel ratio of 1,
    // where widget and surface pixels coincide.
    const auto shownMatchesTheSurface = [&] {
        const QImage shown = picture->grab().toImage();
        for (int y = 0; y < 297; ++y)
            for (int x = 0; x < 372; ++x)
                if (shown.pixel(x, y) !=
                    qRgb(RedOf(SurfacePixel(x, y)), GreenOf(SurfacePixel(x, y)), BlueOf(SurfacePixel(x, y))))
                    return false;
        return true;
    };

    Field(IdRuleNumber)->setText("30");
    dialog->Controller().Invoke(CommandId::RuleNumber);
    // Taken before the click, so that a repaint arriving while WaitIdle() handles events is
    // counted too.
    const int before = counter.paints;
    Button(IdStep)->click();
    WaitIdle();
    // This wait must come before the comparison: grab() makes the widget paint as well, and would
    // raise the count without any repaint of the window's own.
    EXPECT_TRUE(WaitUntil([&] { return counter.paints > before; })) << "no repaint after a step";
    EXPECT_TRUE(shownMatchesTheSurface());

    // Repeated because each run ends at a different moment within a display frame. The generation
    // carries over from run to run, so the 50 steps are counted from where each one starts.
    for (int run = 0; run < 3; ++run) {
        const std::int64_t start = Generation();
        Button(IdAuto)->click();
        ASSERT_TRUE(WaitUntil([&] { return Generation() > start + 50; }));
        // A second click clears Auto, which asks the run to end; WaitIdle() then waits until it
        // has.
        Button(IdAuto)->click();
        WaitIdle();
        EXPECT_TRUE(shownMatchesTheSurface()) << "run " << run;
    }
}

TEST_F(DialogTest, PictureSitsInsideItsFrame) {
    // The rectangle's edges are inclusive: 372 columns from 13 end at 384, and 297 rows from 13
    // end at 309.
    const Rect r = InSession([](const Automaton&, const View& v) { return v.viewRect; });
    EXPECT_EQ(r.left, 13);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 13 + W - 1);
    EXPECT_EQ(r.bottom, 13 + H - 1);
    const QWidget* frame = dialog->Control(IdPicture);
    // The frame covers columns 11 to 387 and rows 11 to 312, which leaves 2 pixels before the
    // picture and 3 after it in both directions.
    EXPECT_EQ(frame->geometry(), QRect(11, 11, 377, 302));
    // The template's control only marks the place; the progress bar takes over its geometry and
    // the control itself stays hidden.
    EXPECT_EQ(dialog->ProgressBar()->geometry(), dialog->Control(IdProgressPlace)->geometry());
    EXPECT_FALSE(dialog->Control(IdProgressPlace)->isVisible());
}

TEST_F(DialogTest, StepDisablesTheGroupUntilTheNewGenerationIsShown) {
    // The rule is set in the session directly, and Refresh() writes it to the controls, so that
    // field and session agree on 90 before the step.
    dialog->Controller().IdleSession().settings().SetRule(90);
    dialog->Controller().Refresh();
    Button(IdStep)->click();
    // No events have been handled since the click, so the group must have been disabled within the
    // click itself. GroupDisabled() leaves Auto out, which is why the next line checks it alone.
    EXPECT_TRUE(GroupDisabled());
    EXPECT_FALSE(Button(IdAuto)->isEnabled());
    WaitIdle();
    EXPECT_TRUE(GroupEnabled(true));
    EXPECT_EQ(Text(IdStepReadout), "1");
    EXPECT_EQ(Generation(), 1);
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);
    // Under rule 90 a cell lives when exactly one of its two neighbours does, so the seed at 190
    // gives live cells at 189 and 191 and a dead one between them.
    EXPECT_EQ(SurfacePixel(189, 1), LiveColor);
    EXPECT_EQ(SurfacePixel(191, 1), LiveColor);
    EXPECT_EQ(SurfacePixel(190, 1), DeadColor);
}

TEST_F(DialogTest, ResetKeepsRuleColourAndZoom) {
    Field(IdRed)->setText("12");
    Field(IdRuleNumber)->setText("30");
    // WaitIdle() after each click matters: Step is disabled during a run, and a click on a
    // disabled button does nothing.
    for (int s = 0; s < 3; ++s) {
        Button(IdStep)->click();
        WaitIdle();
    }
    Button(IdZoomIn)->click();
    Button(IdReset)->click();
    EXPECT_TRUE(GroupDisabled());
    WaitIdle();
    EXPECT_EQ(Text(IdStepReadout), "0");
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(RuleNumber(), 30);
    EXPECT_EQ(Text(IdRed), "12");
    EXPECT_EQ(Text(IdZoomReadout), "x2");
    // Rule 30 makes the cell under the seed live in generation 1, so a dead cell here shows that
    // the reset cleared the old rows and not just the counter.
    EXPECT_EQ(InSession([](const Automaton& a, const View&) { return a.Cell(190, 1); }), DeadColor);
    EXPECT_EQ(InSession([](const Automaton&, const View& v) { return int{v.zoom}; }), 2);
}

TEST_F(DialogTest, AutoStepsUntilClearedThenEnablesEverything) {
    Field(IdRuleNumber)->setText("90");
    Button(IdAuto)->click();
    EXPECT_TRUE(Button(IdAuto)->isChecked());
    // During Auto the group is disabled except for Auto itself, which has to stay enabled to end
    // the run; Show mask and Save also stay usable.
    EXPECT_TRUE(GroupDisabled());
    EXPECT_TRUE(Button(IdAuto)->isEnabled());
    EXPECT_TRUE(Button(IdShowMask)->isEnabled());
    EXPECT_TRUE(Button(IdSave)->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 20; }));

    Button(IdAuto)->click();
    EXPECT_FALSE(Button(IdAuto)->isChecked());
    // Once cleared, Auto is disabled until the run has really ended, so it cannot be set again
    // while the worker is finishing.
    EXPECT_FALSE(Button(IdAuto)->isEnabled());
    WaitIdle();
    EXPECT_TRUE(GroupEnabled(true));
    EXPECT_FALSE(Button(IdAuto)->isChecked());
    // The run is over, so Generation() now reads the automaton, and this compares the read-out
    // with the true count.
    EXPECT_EQ(Text(IdStepReadout), QString::number(Generation()));
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);
}

TEST_F(DialogTest, AutoClearedBeforeItsFirstStepStepsNever) {
    // The run's thread waits at a gate until Auto has been cleared.
    std::latch gate(1);
    // Replaces the engine's way of starting a thread with one that holds the run's body back at
    // the gate. The gate is captured by reference, so the run must end before this test returns;
    // WaitIdle() sees to that.
    dialog->Controller().Engine().startThread = [&gate](std::function<void(std::stop_token)> body) {
        return std::jthread([&gate, body = std::move(body)](std::stop_token stop) {
            gate.wait();
            body(stop);
        });
    };
    Button(IdAuto)->click();
    Button(IdAuto)->click();
    // Opened only after the second click. The body then begins with the end of the run already
    // asked for, and must notice that before its first step.
    gate.count_down();
    WaitIdle();
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(Text(IdStepReadout), "0");
    EXPECT_TRUE(GroupEnabled(true));
}

TEST_F(DialogTest, RuleNumberFieldAndBoxesFollowEachOther) {
    QLineEdit* field = Field(IdRuleNumber);
    field->setFocus();
    field->setText("1");
    // With the text selected, the first key replaces the 1 instead of following it.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_3);
    EXPECT_EQ(RuleNumber(), 3);
    // The boxes are listed from pattern 000 up, lowest bit first: 3 = 1 + 2 sets the first two,
    // and 30 = 2 + 4 + 8 + 16 sets the second to the fifth.
    EXPECT_EQ(RuleBoxes(), "11000000");
    QTest::keyClick(field, Qt::Key_0);
    EXPECT_EQ(RuleNumber(), 30);
    EXPECT_EQ(RuleBoxes(), "01111000");
    EXPECT_EQ(field->text(), "30");
    EXPECT_TRUE(messages.empty());

    // Emptying the field brings the last number back.
    QTest::keyClick(field, Qt::Key_Backspace);
    // The first Backspace leaves "3", a valid rule that is taken over at once; the second empties
    // the field and brings the message.
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Please enter an integer.");
    EXPECT_EQ(field->text(), "3");  // "30" less its last digit was 3 before the field emptied

    // The box of pattern 111 is worth 128, so rule 3 becomes 131.
    RuleBox(7)->click();
    EXPECT_EQ(field->text(), "131");
    EXPECT_EQ(RuleNumber(), 131);
}

TEST_F(DialogTest, RuleNumber300ShowsRule44AndKeeps300) {
    QLineEdit* field = Field(IdRuleNumber);
    field->selectAll();
    QTest::keyClicks(field, "300");
    // Each digit is read as it is typed, so only the last message is looked at, the one for the
    // full 300.
    EXPECT_EQ(messages.back(), "Please enter an integer between 0 and 255.");
    // The number out of range is kept as typed, while the boxes show its low eight bits: 300 - 256
    // = 44.
    EXPECT_EQ(RuleNumber(), 300);
    EXPECT_EQ(RuleBoxes(), "00110100");  // 44 = 4 + 8 + 32
    EXPECT_EQ(field->text(), "300");
}

TEST_F(DialogTest, SingleRuleBoxesGiveTheirPowersOfTwo) {
    RuleBox(0)->click();
    EXPECT_EQ(Text(IdRuleNumber), "1");
    // Clears box 0 again, so that box 7 is seen alone.
    RuleBox(0)->click();
    RuleBox(7)->click();
    EXPECT_EQ(Text(IdRuleNumber), "128");
    // Boxes 0 to 6 add 127 to the 128 already set.
    for (int k = 0; k < 7; ++k) RuleBox(k)->click();
    EXPECT_EQ(Text(IdRuleNumber), "255");
}

// The fields are read in order, and each good one is stored before the next is looked at. With red
// 9 and green "x", red stays 9, while green and the rule keep the 0 they had.
TEST_F(DialogTest, ReadingStopsAtTheFirstBadFieldWithItsMessage) {
    struct Case {
        const char* red;
        const char* green;
        const char* rule;
        const char* message;  // nullptr: read without complaint
        int failingField;
        // The session's values after reading. A bad colour is not stored, but a rule of 300 or -5
        // is, despite its message; 32768 and an empty rule are not.
        int red_after, green_after, rule_after;
    };
    // A bad colour always brings this text in these cases, even when empty or not a number. For
    // the rule it is kept for integers out of range, and what is not taken as an integer gets the
    // other message.
    const char* range = "Please enter an integer between 0 and 255.";
    const Case cases[] = {
        {"12", "7", "30", nullptr, 0, 12, 7, 30},
        {" 12\t", "+7", "007", nullptr, 0, 12, 7, 7},
        {"256", "7", "30", range, IdRed, 0, 0, 0},
        {"-1", "7", "30", range, IdRed, 0, 0, 0},
        {"", "7", "30", range, IdRed, 0, 0, 0},
        {"1e2", "7", "30", range, IdRed, 0, 0, 0},
        {"9", "x", "30", range, IdGreen, 9, 0, 0},
        {"9", "8", "300", range, IdRuleNumber, 9, 8, 300},
        {"9", "8", "-5", range, IdRuleNumber, 9, 8, -5},
        {"9", "8", "32768", "Please enter an integer.", IdRuleNumber, 9, 8, 0},
        {"9", "8", "", "Please enter an integer.", IdRuleNumber, 9, 8, 0},
    };
    for (const Case& c : cases) {
        // Every case starts from zeros, so a value left by the case before cannot pass for one
        // just read.
        dialog->Controller().IdleSession().picture().SetPaintColor({});
        dialog->Controller().IdleSession().settings().SetRule(0);
        Field(IdRed)->setText(c.red);
        Field(IdGreen)->setText(c.green);
        Field(IdBlue)->setText("0");
        Field(IdRuleNumber)->setText(c.rule);
        // Cleared after the fields are filled, so that only what ReadFields() reports is counted.
        messages.clear();

        const bool read = dialog->Controller().ReadFields();
        EXPECT_EQ(read, c.message == nullptr) << c.red << "|" << c.green << "|" << c.rule;
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.message);
            EXPECT_EQ(icons[0], QMessageBox::Warning);
            QLineEdit* failing = Field(c.failingField);
            // The failing field gets the focus with its whole text selected, so that the next key
            // typed replaces the bad entry.
            EXPECT_EQ(dialog->focusWidget(), failing);
            EXPECT_EQ(failing->selectedText(), failing->text());
        }
        EXPECT_EQ(dialog->Controller().IdleSession().Fields().paintColor.red, c.red_after);
        EXPECT_EQ(dialog->Controller().IdleSession().Fields().paintColor.green, c.green_after);
        EXPECT_EQ(RuleNumber(), c.rule_after);
        icons.clear();
    }
}

// A click on a rule box reads the fields first. The bad red stops that reading, so the session
// keeps its old values and the controls are written back from it: box clear, rule 0, red 0.
TEST_F(DialogTest, BadColourUndoesARuleBoxClick) {
    Field(IdRed)->setText("1e2");
    RuleBox(1)->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Please enter an integer between 0 and 255.");
    EXPECT_FALSE(RuleBox(1)->isChecked());
    EXPECT_EQ(Text(IdRuleNumber), "0");
    EXPECT_EQ(Text(IdRed), "0");
}

TEST_F(DialogTest, WritingLeavesAnUnchangedFieldAlone) {
    QLineEdit* red = Field(IdRed);
    red->setText("7");
    // The selection is the witness: setting a line edit's text drops it, even when the new text is
    // the same, so it survives only if Refresh() leaves the field alone.
    red->setSelection(0, 1);
    dialog->Controller().IdleSession().picture().SetPaintColor({7, 0, 0});
    dialog->Controller().Refresh();
    EXPECT_EQ(red->selectedText(), "7");

    // Texts are compared, not numbers: "007" also means 7, but is rewritten in the plain form.
    red->setText("007");
    dialog->Controller().Refresh();
    EXPECT_EQ(red->text(), "7");
    EXPECT_TRUE(messages.empty());
}

TEST_F(DialogTest, ColourChooserStartsFromTheFieldsAndWritesItsChoice) {
    Field(IdRed)->setText("255");
    colorToChoose = QColor(1, 2, 3);
    Button(IdColor)->click();
    // The 255 was only put in the field, so the chooser can start from it only if the click reads
    // the fields first.
    EXPECT_EQ(colorChooserInitial, QColor(255, 0, 0));
    EXPECT_EQ(Text(IdRed), "1");
    EXPECT_EQ(Text(IdGreen), "2");
    EXPECT_EQ(Text(IdBlue), "3");

    // An empty optional is the chooser closed without a choice; the colour chosen before must
    // stay, in the fields and in the session.
    colorToChoose.reset();
    Button(IdColor)->click();
    EXPECT_EQ(colorChooserInitial, QColor(1, 2, 3));
    EXPECT_EQ(Text(IdRed), "1");
    EXPECT_EQ(dialog->Controller().IdleSession().Fields().paintColor.blue, 3);
}

TEST_F(DialogTest, ZoomStopsAtItsLimitsWithoutARedraw) {
    // A marker: a zoom that redraws leaves the bar at 0, as seen at x40 below, so a 5 still
    // standing means that nothing was drawn.
    dialog->ProgressBar()->setValue(5);
    Button(IdZoomOut)->click();
    EXPECT_EQ(Text(IdZoomReadout), "x1");
    EXPECT_EQ(dialog->ProgressBar()->value(), 5);

    // 39 clicks take x1 to x40, the upper limit.
    for (int z = 2; z <= 40; ++z) Button(IdZoomIn)->click();
    EXPECT_EQ(Text(IdZoomReadout), "x40");
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);
    dialog->ProgressBar()->setValue(5);
    Button(IdZoomIn)->click();
    EXPECT_EQ(Text(IdZoomReadout), "x40");
    EXPECT_EQ(dialog->ProgressBar()->value(), 5);
    EXPECT_EQ(InSession([](const Automaton&, const View& v) { return int{v.zoom}; }), 40);

    Button(IdZoomOut)->click();
    EXPECT_EQ(Text(IdZoomReadout), "x39");
}

TEST_F(DialogTest, ZoomOutClampsTheOffsetBeforeRedrawing) {
    NullProgress quiet;
    // At zoom 4 the picture shows 372 / 4 = 93 columns, so the offset asked for, 1000, ends at 372
    // - 93 = 279.
    dialog->Controller().IdleSession().picture().ShowAt(4, 1000, 0, quiet);  // as far right as zoom 4 goes
    Button(IdZoomOut)->click();
    EXPECT_EQ(Text(IdZoomReadout), "x3");
    // Zoom 3 shows 124 columns, so the largest offset is 372 - 124 = 248. The old 279 lies beyond
    // it and would show columns past the grid's edge.
    EXPECT_EQ(InSession([](const Automaton&, const View& v) { return v.offsetX; }), W - W / 3);
}

TEST_F(DialogTest, ShowMaskLeavesTheProgressAtTheLastColumnDrawn) {
    Button(IdShowMask)->click();
    // Unlike a step or a zoom, this redraw does not put the bar back to 0. At zoom 1 the last
    // column is 371, and 372 + 371 = 743.
    EXPECT_EQ(dialog->ProgressBar()->value(), 2 * W - 1);
    EXPECT_EQ(SurfacePixel(0, 0), MaskColor);
    EXPECT_EQ(SurfacePixel(0, 1), DeadColor);

    Button(IdZoomIn)->click();
    Button(IdShowMask)->click();
    // At zoom 2 there are 186 columns, each two pixels wide; the last begins at pixel 370, so the
    // bar stops at 372 + 370 = 742.
    EXPECT_EQ(dialog->ProgressBar()->value(), W + 2 * (W / 2 - 1));
    EXPECT_EQ(SurfacePixel(0, 0), DeadColor);
}

TEST_F(DialogTest, RunThatCannotStartGivesTheControlsBackAndSaysSo) {
    // Stands for a system that refuses another thread. The return type is spelled out because a
    // lambda that only throws would be deduced to return void.
    dialog->Controller().Engine().startThread = [](std::function<void(std::stop_token)>) -> std::jthread {
        throw std::system_error(EAGAIN, std::generic_category());
    };
    // Step, Reset and Auto each start a run and must recover alike: controls enabled again, Auto
    // unchecked, one critical message and no generation computed.
    for (int id : {IdStep, IdReset, IdAuto}) {
        messages.clear();
        icons.clear();
        Button(id)->click();
        EXPECT_TRUE(GroupEnabled(true)) << id;
        EXPECT_FALSE(Button(IdAuto)->isChecked());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "The run could not start: the system has no thread to spare.");
        EXPECT_EQ(icons[0], QMessageBox::Critical);
    }
    EXPECT_EQ(Generation(), 0);
}

TEST_F(DialogTest, EnterStepsAndNeverCloses) {
    QTest::keyClick(Field(IdGreen), Qt::Key_Return);
    WaitIdle();
    EXPECT_EQ(Generation(), 1);
    EXPECT_TRUE(dialog->isVisible());

    // While the step button is disabled Enter does nothing.
    dialog->SetControlsEnabled(false, false);
    QTest::keyClick(Field(IdGreen), Qt::Key_Return);
    EXPECT_FALSE(dialog->Controller().Active());
    EXPECT_EQ(Generation(), 1);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DialogTest, EscapeDuringAutoEndsTheRunAndCloses) {
    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 5; }));
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // Checked without handling events in between: by the time the key press returns, the run has
    // ended and the window is closed.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->Controller().Active());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // With the run over this reads the automaton. Events still waiting are then handled and must
    // not move it on.
    const std::int64_t generation = Generation();
    QCoreApplication::processEvents();
    EXPECT_EQ(Generation(), generation);
}

// Closing mid-run neither hangs nor leaves the worker behind, and nothing
// the run left for the window's thread acts after the window has gone.
TEST_F(DialogTest, ClosingDuringARunStopsIt) {
    // Linux lists one entry per thread of the process in this folder, so the distance is the
    // number of threads.
    const auto threads = [] { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); };
    const auto before = threads();
    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 2; }));
    EXPECT_EQ(threads(), before + 1);
    // Destroys the window in the middle of the run. The thread count right after shows that the
    // worker was joined, not left to finish by itself.
    dialog.reset();
    EXPECT_EQ(threads(), before);
    QCoreApplication::processEvents();
}

// Menu titles' mnemonics clash neither with each other nor with the
// window's S, A, R and C.
TEST_F(DialogTest, MenusOpenTheAboutBoxAndF1TheHelp) {
    const QList<QAction*> menus = dialog->MenuBar()->actions();
    QStringList titles;
    QString mnemonics;
    for (const QAction* menu : menus) {
        titles << menu->text();
        // The mnemonic is the letter after the ampersand, so "Ru&le" gives L.
        mnemonics += menu->text().at(menu->text().indexOf('&') + 1).toUpper();
    }
    EXPECT_EQ(titles, (QStringList{"&File", "Ed&it", "Ru&le", "First r&ow", "&Edges", "Spee&d", "&View", "&Help"}));
    for (const QChar used : QString("SARC")) EXPECT_FALSE(mnemonics.contains(used)) << mnemonics.toStdString();
    // A set drops duplicates, so equal sizes mean that no letter is used twice.
    EXPECT_EQ(QSet<QChar>(mnemonics.begin(), mnemonics.end()).size(), mnemonics.size());

    // Finds an item by its exact text, ampersand included, and gives null when there is none;
    // hence the checks before an item is used.
    const auto item = [&](int menu, const QString& text) -> QAction* {
        for (QAction* action : menus[menu]->menu()->actions())
            if (action->text() == text) return action;
        return nullptr;
    };
    ASSERT_NE(item(0, "&Generate"), nullptr);
    QAction* about = item(7, "&About Brindle...");
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_EQ(aboutBoxes, 1);

    for (unsigned near : {CommandAbout | 0x2, CommandAbout | 0x8, CommandGenerate | 0x4, 0x1Fu})
        dialog->HandleSystemCommand(near);  // only the exact commands count
    EXPECT_EQ(aboutBoxes, 1);
    EXPECT_TRUE(messages.empty());

    QTest::keyClick(dialog.get(), Qt::Key_F1);
    ASSERT_EQ(helpTexts.size(), 1u);
    EXPECT_TRUE(helpTexts[0].contains("Esc"));
}

// Every menu item and every control of a command shows its help as a
// tooltip; F1's text lists each with its key, once.
TEST_F(DialogTest, TheHelpAndTheTooltipsComeFromTheCommands) {
    const QList<QAction*> menus = dialog->MenuBar()->actions();
    int items = 0;
    for (const QAction* menu : menus)
        for (const QAction* action : menu->menu()->actions()) {
            if (action->isSeparator()) continue;
            ++items;
            EXPECT_FALSE(action->toolTip().isEmpty()) << action->text().toStdString();
            // Qt makes up a missing tooltip from the action's text without its ampersand, so a
            // tooltip that is merely not empty proves nothing; it must differ from that text.
            EXPECT_NE(action->toolTip(), action->text().remove('&')) << "no help for " << action->text().toStdString();
        }
    // One item for each of the table's entries with a menu.
    EXPECT_EQ(items, std::count_if(Commands().begin(), Commands().end(),
                                   [](const Command& command) { return !command.menu.empty(); }));
    for (const int id : std::initializer_list<int>{IdStep, IdAuto, IdReset, IdSave, IdZoomIn, IdZoomOut, IdRed, IdBlue,
                                                   IdColor, IdShowMask, IdRule000, IdRule000 + 7, IdRuleNumber})
        EXPECT_FALSE(dialog->Control(id)->toolTip().isEmpty()) << id;
    EXPECT_EQ(dialog->Control(IdStep)->toolTip(), "One generation. (Enter)");

    QTest::keyClick(dialog.get(), Qt::Key_F1);
    ASSERT_EQ(helpTexts.size(), 1u);
    const QString& help = helpTexts[0];
    // The leading line break ties each entry to the start of a line, so a mention inside another
    // text is not counted. The five speeds share one line.
    for (const char* line :
         {"\nView > Rule atlas (F2): ", "\nFile > Generate: ", "\nRule > Next rule (PgDown): ",
          "\nStep (Enter): One generation.", "\nView > Zoom in (+): ",
          "\nSpeed > 1000 per second, 300 per second, 100 per second, 30 per second, 10 per second: "})
        EXPECT_EQ(help.count(line), 1) << line;
}

// Items that do not act during a run are disabled while one goes on, with
// the window's command group.
TEST_F(DialogTest, ZoomItemsAreDisabledDuringARun) {
    QAction* zoomIn = nullptr;
    for (const QAction* menu : dialog->MenuBar()->actions())
        for (QAction* action : menu->menu()->actions())
            if (action->text() == "Zoom &in") zoomIn = action;
    ASSERT_NE(zoomIn, nullptr);
    EXPECT_TRUE(zoomIn->isEnabled());
    Button(IdAuto)->click();
    // The menu item must follow the buttons at once, within the click that starts the run.
    EXPECT_FALSE(zoomIn->isEnabled());
    Button(IdAuto)->click();
    WaitIdle();
    EXPECT_TRUE(zoomIn->isEnabled());
}

// Nothing the status line shows is cut at the start-up size: the longest
// seed, pattern start, cycle and flip each fit their row.
TEST_F(DialogTest, TheStatusLinesLongestRowsFitTheStartUpWindow) {
    // A copy of the session's fields, filled with long values. The texts are only measured in the
    // status line's font; the window does not show them.
    SessionFields fields = dialog->Controller().IdleSession().Fields();
    // The largest 64-bit seed, 18446744073709551615, takes 20 digits.
    fields.firstRow = {FirstRow::Mode::Random, 99, UINT64_MAX, ""};
    fields.seedFixed = true;
    fields.speed = 1000;
    fields.edges = Edges::Mirror;
    fields.ringWidthAsked = WindowWidth - 1;
    const FlipAt flip = FlipAt::Cell(WindowWidth - 1, std::int64_t{1} << 40);
    const Cycle cycle{std::int64_t{1} << 40, std::int64_t{1} << 40};
    const std::int64_t ahead = DefaultRunGenerations - 1;  // as far back as the start-up grid's history goes
    Session::SteppedBack back{Session::SteppedBack::Kind::Predecessor, WindowWidth - 1};
    RunFindings found;
    found.cycle = cycle;
    found.stepsToCycle = ahead;
    found.difference = WindowWidth;
    // Split at the line breaks, since horizontalAdvance() measures a text as one line.
    QStringList rows =
        QString::fromStdString(StatusText(fields) + RowText(false, StepBackNote(back)) + MeasuresText(found, flip))
            .split('\n');
    // On open edges, the whole line after a Go to 2^40: cells 2^40 apart.
    const std::int64_t far = std::int64_t{1} << 40;
    RunFindings open;
    open.wholeLine = WholeLine{3, -far, far};
    rows += QString::fromStdString(MeasuresText(open, std::nullopt)).split('\n');
    // The other outcome of stepping back has a note of its own, so it is measured as well.
    back.kind = Session::SteppedBack::Kind::GardenOfEden;
    rows += QString::fromStdString(RowText(true, StepBackNote(back)));
    fields.firstRow = {FirstRow::Mode::Pattern, 50, 0, std::string(100, '1')};
    rows += QString::fromStdString(StatusText(fields)).split('\n');
    QLabel* line = dialog->StatusLine();
    const QFontMetrics metrics(line->font());
    EXPECT_GE(line->height(), metrics.lineSpacing() * AutomatonDialog::StatusLineRows);
    for (const QString& row : rows)
        EXPECT_LE(metrics.horizontalAdvance(row), line->contentsRect().width()) << row.toStdString();
}

// A message quoting what came from outside shows it as plain text, never
// as markup (an <img> would make the box read the file it names), and
// shortened: a clipboard of megabytes is not laid out on the window's
// thread.
TEST(MessageTest, MessagesArePlainTextAndShortened) {
    // The part before the x's has 25 characters, which makes the 1000025 expected in the message.
    const QString hostile = "rule=<img src=/dev/zero> " + QString(1'000'000, 'x');
    bool seen = false;
    // Queued beforehand because message() returns only once its box is closed; the check runs
    // inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_TRUE(box->text().startsWith("rule=<img src=/dev/zero> xxx"));
        // The 40 characters leave room for the note that gives the full length.
        EXPECT_LE(box->text().size(), MaxShownCharacters + 40);
        EXPECT_TRUE(box->text().contains("1000025 characters")) << box->text().right(60).toStdString();
        // Closes the box, without which message() would not return.
        box->accept();
    });
    DesktopPrompts().message(nullptr, QMessageBox::Warning, hostile);
    // Without this the test would pass even if no box had opened and the checks above had not run.
    EXPECT_TRUE(seen);
    EXPECT_EQ(ShortenedForDisplay("short"), "short");
}

}  // namespace
}  // namespace brindle
