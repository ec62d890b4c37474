// Exploring from the menus and keys: moving through the rules, first rows,
// speed, following a run, the wheel, and the status line that shows them.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <chrono>
#include <set>
#include <stop_token>
#include <thread>

#include "core/first_row.h"
#include "session/command_table.h"
#include "tests/window/dialog_fixture.h"

namespace brindle {
namespace {

class ExploreTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        prompts().askText = [this](QWidget*, const QString& title, const QString&, const QString& initial) {
            asked.push_back(title + ":" + initial);
            if (!answersFirst.isEmpty()) return std::optional(answersFirst.takeFirst());
            return answer;
        };
    }
    Prompts& prompts() { return dialog->prompts; }
    // The menu item with this text, in any menu.
    QAction* Item(const QString& text) const {
        for (const QAction* menu : dialog->MenuBar()->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text) return action;
        ADD_FAILURE() << "no item " << text.toStdString();
        return nullptr;
    }
    void Trigger(const QString& text) {
        Item(text)->trigger();
        WaitIdle();
    }
    void Key(QKeyCombination key) {
        QTest::keyClick(dialog.get(), key.key(), key.keyboardModifiers());
        WaitIdle();
    }
    std::string FirstRowText(int from, int to) {
        return InSession([&](const Automaton& a, const View&) {
            std::string row;
            for (int x = from; x <= to; ++x) row += a.Cell(x, 0) == LiveColor ? '1' : '0';
            return row;
        });
    }
    QString Status() const { return dialog->StatusLine()->text(); }

    std::optional<QString> answer;
    // Given before `answer`, one a question.
    QStringList answersFirst;
    QStringList asked;
};

TEST_F(ExploreTest, PageDownAndPageUpMoveThroughTheRulesWrappingAndReset) {
    Button(IdStep)->click();
    WaitIdle();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Text(IdRuleNumber), "1");
    EXPECT_EQ(RuleBoxes(), "10000000");
    EXPECT_EQ(Generation(), dialog->Controller().IdleSession().automaton().cellsHigh - 1);  // grown a screenful
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Text(IdRuleNumber), "255");
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Text(IdRuleNumber), "0");
}

TEST_F(ExploreTest, EquivalentRulesFromTheRuleMenu) {
    const struct {
        const char* item;
        const char* rule;
    } cases[] = {{"&Mirror", "86"}, {"&Complement", "135"}, {"Mirror &and complement", "149"}};
    for (const auto& c : cases) {
        Field(IdRuleNumber)->setText("30");
        dialog->Controller().Invoke(CommandId::RuleNumber);
        Trigger(c.item);
        EXPECT_EQ(Text(IdRuleNumber), c.rule) << c.item;
        EXPECT_EQ(RuleNumber(), QString(c.rule).toInt());
    }
}

// "Random rule" moves to rules all over the range, the boxes and the number
// field agreeing each time.
TEST_F(ExploreTest, RandomRuleChangesTheRule) {
    std::set<int> seen;
    for (int k = 0; k < 20; ++k) {
        Trigger("Ran&dom rule");
        const int rule = RuleNumber();
        seen.insert(rule);
        EXPECT_EQ(Text(IdRuleNumber), QString::number(rule));
        for (int bit = 0; bit < 8; ++bit) EXPECT_EQ(RuleBox(bit)->isChecked(), ((rule >> bit) & 1) != 0) << rule;
    }
    EXPECT_GT(seen.size(), 1u);
}

// During a continuous run the rule changes at once and the run goes on.
TEST_F(ExploreTest, ARunTakesTheNextRuleWithoutAReset) {
    Field(IdRuleNumber)->setText("90");
    dialog->Controller().Invoke(CommandId::RuleNumber);
    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 5; }));
    QTest::keyClick(dialog.get(), Qt::Key_PageDown);
    EXPECT_TRUE(dialog->Controller().Active());
    // The run takes it before its next step and shows it within a frame.
    ASSERT_TRUE(WaitUntil([&] { return Text(IdRuleNumber) == "91"; }));
    const std::int64_t at = Generation();
    ASSERT_TRUE(WaitUntil([&] { return Generation() > at + 5; }));
    Button(IdAuto)->click();
    WaitIdle();
    EXPECT_EQ(InSession([](const Automaton& a, const View&) { return a.Rule() & 1; }), 1);
}

// The Edges menu: a choice is checked, named in the status line and grows
// the picture anew; during a run it is taken at once, without a reset.
TEST_F(ExploreTest, TheEdgesMenuChoosesWhatLiesBeyondTheEnds) {
    EXPECT_TRUE(Item("&Ring")->isChecked());
    Button(IdStep)->click();
    WaitIdle();
    Trigger("&Open");
    EXPECT_TRUE(Item("&Open")->isChecked());
    EXPECT_FALSE(Item("&Ring")->isChecked());
    EXPECT_TRUE(Status().contains("Edges: open."));
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(InSession([](const Automaton& a, const View&) { return a.EdgesKind(); }), Edges::Open);

    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 3; }));
    Item("&Dead")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return Status().contains("Edges: dead."); }));
    Button(IdAuto)->click();
    WaitIdle();
    EXPECT_GT(Generation(), 3);
    EXPECT_EQ(InSession([](const Automaton& a, const View&) { return a.EdgesKind(); }), Edges::Dead);
}

TEST_F(ExploreTest, StatusLineFollowsRuleFirstRowAndSpeed) {
    EXPECT_TRUE(Status().startsWith("Rule 0: mirror 0, complement 255, both 255; class of 0"));
    EXPECT_TRUE(Status().contains("First row: single cell.\nSpeed: full."));
    Field(IdRuleNumber)->setText("110");
    dialog->Controller().Invoke(CommandId::RuleNumber);
    EXPECT_TRUE(Status().startsWith("Rule 110: mirror 124, complement 137, both 193; class of 110"));
    RuleBox(0)->click();  // 111
    EXPECT_TRUE(Status().startsWith("Rule 111:"));
    dialog->Controller().Invoke(CommandId::Speed, 30);
    EXPECT_TRUE(Status().contains("Speed: 30 a second."));
    dialog->Controller().Invoke(CommandId::Faster);
    EXPECT_TRUE(Status().contains("Speed: 100 a second."));
    EXPECT_TRUE(Item("100 per second")->isChecked());
}

// The real prompt takes a pasted pattern of any length: a line edit's
// default limit would cut it at 32,767 characters and move its centre.
TEST(PromptTest, TheTextPromptTakesAnyLength) {
    const QString pattern(40000, '1');
    QTimer::singleShot(0, [&] {
        auto* asker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(asker, nullptr);
        auto* field = asker->findChild<QLineEdit*>();
        EXPECT_NE(field, nullptr);
        if (field == nullptr) return asker->reject();
        field->setText(pattern);
        asker->accept();
    });
    const auto text = DesktopPrompts().askText(nullptr, "Pattern", "Cells:", "");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), pattern.size());
}

// The catalogue always grows from the single cell and leaves the user's
// first row as it was.
TEST_F(ExploreTest, CatalogueIgnoresTheFirstRow) {
    answer = "111";
    Trigger("&Pattern...");
    dialog->HandleSystemCommand(CommandGenerate);  // no "Pics": stops after rule 0's 64 steps
    ASSERT_EQ(messages.size(), 1u);
    const auto row = InSession([](const Automaton& a, const View&) { return a.firstRow; });
    EXPECT_EQ(row.mode, FirstRow::Mode::Pattern);
    EXPECT_EQ(row.pattern, "111");
    EXPECT_EQ(InSession([](const Automaton& a, const View&) { return a.Cell(189, 0); }), DeadColor);
}

// A paced run never steps faster than its rate: each step falls due a
// whole interval after the one before, so after n steps from the run's
// start the next is due n intervals later at the earliest. Clearing Auto
// ends it.
TEST_F(ExploreTest, ASlowRunNeverStepsFasterThanItsRate) {
    dialog->Controller().Invoke(CommandId::Speed, 30);
    const RunPacer::Clock::time_point runStart = RunPacer::Clock::now();
    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() >= 6; }));
    Button(IdAuto)->click();
    WaitIdle();
    EXPECT_GE(dialog->Controller().Engine().NextDue(), RunPacer::Due(runStart, static_cast<long>(Generation()), 30));
}

// Changing the speed while a paced run waits for its next step, faster,
// slower and to full speed: the run goes on at each, and clearing Auto ends
// it.
TEST_F(ExploreTest, SpeedChangesDuringAPacedRunKeepItGoing) {
    dialog->Controller().Invoke(CommandId::Speed, 30);
    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() >= 1; }));
    for (const int rate : {10, 300, 10, 1000, 0, 30, 10}) {
        const std::int64_t before = Generation();
        dialog->Controller().Invoke(CommandId::Speed, rate);
        ASSERT_TRUE(WaitUntil([&] { return Generation() >= before + 2; })) << "stalled at rate " << rate;
    }
    Button(IdAuto)->click();
    WaitIdle();
    EXPECT_FALSE(Button(IdAuto)->isChecked());
}

// Zoomed in, a run with "Follow the run" keeps its newest row in view: a
// step below the shown rows pans down just enough, and a continuous run
// stops with its row shown wherever the history has wrapped to.
TEST_F(ExploreTest, FollowingARunKeepsTheNewestRowInView) {
    for (int k = 0; k < 3; ++k) Button(IdZoomIn)->click();  // zoom 4: 74 rows shown
    dialog->Controller().Invoke(CommandId::Follow, 0, true);
    EXPECT_TRUE(Item("&Follow the run")->isChecked());
    NullProgress quiet;
    dialog->Controller().IdleSession().GoTo(200, std::stop_token{}, quiet);
    Button(IdStep)->click();
    WaitIdle();
    EXPECT_EQ(InSession([](const Automaton&, const View& v) { return v.offsetY; }), 201 - 74 + 1);

    Button(IdAuto)->click();
    ASSERT_TRUE(WaitUntil([&] { return Generation() > 400; }));
    Button(IdAuto)->click();
    WaitIdle();
    InSession([](const Automaton& a, const View& v) {
        EXPECT_GE(a.CurrentRow(), v.offsetY);
        EXPECT_LT(a.CurrentRow(), v.offsetY + v.VisibleRows());
    });
}

// The wheel zooms one step around the cell under the pointer: that cell
// stays under it.
TEST_F(ExploreTest, WheelZoomsAroundThePointer) {
    const Rect r = InSession([](const Automaton&, const View& v) { return v.viewRect; });
    const QPoint at(r.left + 200, r.top + 100);
    const auto cellUnder = [&] {
        return InSession([&](const Automaton&, const View& v) {
            return QPoint(v.offsetX + (at.x() - r.left) / v.zoom, v.offsetY + (at.y() - r.top) / v.zoom);
        });
    };
    const auto wheel = [&](int delta) {
        QWheelEvent event(at, dialog->Canvas()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(dialog->Canvas(), &event);
    };
    for (int k = 0; k < 3; ++k) {
        const QPoint before = cellUnder();
        wheel(120);
        EXPECT_EQ(cellUnder(), before);
    }
    EXPECT_EQ(Text(IdZoomReadout), "x4");
    wheel(-120);
    EXPECT_EQ(Text(IdZoomReadout), "x3");
    EXPECT_EQ(dialog->ProgressBar()->value(), 0);
}

TEST_F(ExploreTest, PlusAndMinusKeysAreTheButtons) {
    Key(Qt::Key_Plus);
    EXPECT_EQ(Text(IdZoomReadout), "x2");
    Key(Qt::Key_Minus);
    EXPECT_EQ(Text(IdZoomReadout), "x1");
}

// On open edges step back undoes kept steps only; on the others it goes on
// past them to predecessors.
TEST_F(ExploreTest, StepBackIsOfferedWhileStepsAreKeptOrTheRowHasEnds) {
    QAction* back = Item("Step &back");
    EXPECT_TRUE(back->isEnabled());
    Trigger("&Open");
    EXPECT_FALSE(back->isEnabled());
    Button(IdStep)->click();
    WaitIdle();
    Button(IdStep)->click();
    WaitIdle();
    EXPECT_TRUE(back->isEnabled());
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Generation(), 1);
    EXPECT_EQ(Text(IdStepReadout), "1");
    Key(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Generation(), 0);
    EXPECT_FALSE(back->isEnabled());
    Trigger("&Ring");
    EXPECT_TRUE(back->isEnabled());
}

// The ring's width is asked for, a width out of range again as typed;
// empty gives the picture's width back.
TEST_F(ExploreTest, RingWidthIsAskedForAndResets) {
    answersFirst = {"0"};
    answer = "24";
    Trigger("Ring &width...");
    EXPECT_EQ(asked, (QStringList{"Ring width:", "Ring width:0"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(InSession([](const Automaton& a, const View&) { return int{a.cellsWide}; }), 24);
    EXPECT_EQ(Generation(), 0);
    EXPECT_TRUE(Status().contains("Width: 24 cells.")) << Status().toStdString();
    answer = "";
    Trigger("Ring &width...");
    EXPECT_EQ(asked.back(), "Ring width:24");
    EXPECT_EQ(InSession([](const Automaton& a, const View& v) { return a.cellsWide == v.Width(); }), true);
    EXPECT_FALSE(Status().contains("Width:"));
}

// A jump ends by itself with Auto cleared; Esc stops a far one and leaves
// the window open; a generation out of range is asked for again as typed,
// and cancelled changes nothing; +N and -N count from the current one.
TEST_F(ExploreTest, GoToRunsToAGenerationAndEscStopsAFarJump) {
    answer = "5,000";
    Key(Qt::CTRL | Qt::Key_G);
    EXPECT_EQ(Generation(), 5000);
    EXPECT_EQ(Text(IdStepReadout), "5000");
    EXPECT_FALSE(Button(IdAuto)->isChecked());

    answersFirst = {"-6 000"};
    answer.reset();
    Key(Qt::CTRL | Qt::Key_G);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(asked.back(), "Go to generation:-6 000");
    EXPECT_EQ(Generation(), 5000);

    answer = "-3";
    Key(Qt::CTRL | Qt::Key_G);
    EXPECT_EQ(Generation(), 4997);
    answer = "+1 003";
    Key(Qt::CTRL | Qt::Key_G);
    EXPECT_EQ(Generation(), 6000);

    // Rule 0 repeats at once, and a jump crosses its periods at once; rule
    // 30 on this ring does not repeat for longer than anyone would wait.
    dialog->Controller().SetRule(30);
    WaitIdle();
    answer = "1099511627776";
    QTest::keyClick(dialog.get(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(dialog->Controller().Active());
    EXPECT_TRUE(Button(IdAuto)->isChecked());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    WaitIdle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(Button(IdAuto)->isChecked());
    EXPECT_LT(Generation(), std::int64_t{1} << 40);
}

TEST_F(ExploreTest, RulesBrowsedWithoutGrowingStartFromTheFirstRow) {
    QAction* grow = Item("&Grow rules when browsing");
    EXPECT_TRUE(grow->isChecked());
    Trigger("&Grow rules when browsing");
    EXPECT_FALSE(grow->isChecked());
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Generation(), 0);
}

TEST_F(ExploreTest, TheStatusLineShowsTheCycleOnceARunHasFoundIt) {
    dialog->Controller().SetRule(0);  // dead from the first step on: period 1 from generation 1
    WaitIdle();
    Button(IdReset)->click();
    WaitIdle();
    EXPECT_FALSE(Status().contains("cycle"));
    for (int k = 0; k < 2; ++k) {
        Button(IdStep)->click();
        WaitIdle();
    }
    const char* const found = "cycle: period 1 from generation 1";
    EXPECT_TRUE(Status().contains(found)) << "found as it closes: " << Status().toStdString();
    // Opening or closing the measures changes nothing the run has found.
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    EXPECT_TRUE(Status().contains(found)) << Status().toStdString();
    dialog->Measures()->close();
    Button(IdStep)->click();
    WaitIdle();
    EXPECT_TRUE(Status().contains(found)) << Status().toStdString();
    // Another rule typed: what rule 0 found is no longer on show.
    auto* field = static_cast<QLineEdit*>(dialog->Control(IdRuleNumber));
    field->selectAll();
    QTest::keyClicks(field, "90");
    EXPECT_FALSE(Status().contains("cycle")) << Status().toStdString();
}

// The seed column flipped: at the first row exactly that cell differs, in
// red, and the status line counts it; the difference spreads as rule 90 does.
TEST_F(ExploreTest, DifferenceShowsWhereTheFlippedRunDiffers) {
    dialog->Controller().SetRule(90);
    WaitIdle();
    Button(IdReset)->click();
    WaitIdle();
    Trigger("&Difference");
    EXPECT_TRUE(Item("&Difference")->isChecked());
    const int seed = dialog->Controller().IdleSession().automaton().seedColumn;
    EXPECT_EQ(SurfacePixel(seed, 0), DifferenceColor);
    EXPECT_EQ(SurfacePixel(seed + 1, 0), DeadColor);
    const QString flip = QString("difference from flip=%1").arg(seed);
    EXPECT_TRUE(Status().contains(flip + ": 1 cell")) << Status().toStdString();
    Button(IdStep)->click();
    WaitIdle();
    EXPECT_EQ(SurfacePixel(seed - 1, 1), DifferenceColor);
    EXPECT_TRUE(Status().contains(flip + ": 2 cells")) << Status().toStdString();
    Trigger("&Difference");
    EXPECT_EQ(SurfacePixel(seed - 1, 1), LiveColor);
    EXPECT_FALSE(Status().contains("difference"));
}

// F3's panel holds every generation since the reset, those stepped before
// it was first opened too, and follows a run's.
TEST_F(ExploreTest, TheMeasuresPanelFollowsTheRun) {
    for (int k = 0; k < 5; ++k) {
        Button(IdStep)->click();
        WaitIdle();
    }
    Button(IdReset)->click();
    WaitIdle();
    Button(IdStep)->click();
    WaitIdle();
    QTest::keyClick(dialog.get(), Qt::Key_F3);
    MeasuresPanel* panel = dialog->Measures();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), "Measures");
    // Fed while hidden, it paints nothing: its chart would paint on Qt's
    // own threads, which the thread sanitizer cannot follow.
    panel->hide();
    WaitIdle();
    for (int k = 0; k < 3; ++k) {
        Button(IdStep)->click();
        WaitIdle();
    }
    EXPECT_EQ(panel->History().Size(), 5u);  // generations 0 to 4 since the reset
    EXPECT_EQ(panel->History().LatestGeneration(), 4);
    Button(IdReset)->click();
    WaitIdle();
    EXPECT_EQ(panel->History().Size(), 1u);
}

// During a run every command of the table is enabled exactly when the
// table says it acts during one; the Auto button, which ends the run, stays.
TEST_F(ExploreTest, DuringARunEachCommandIsEnabledAsTheTableSays) {
    Button(IdStep)->click();  // Step back has a step to undo
    WaitIdle();
    Trigger("10 per second");
    Button(IdAuto)->click();
    ASSERT_TRUE(dialog->Controller().Active());
    const auto itemOf = [&](const Command& command) -> QAction* {
        for (const QAction* menu : dialog->MenuBar()->actions())
            if (menu->text().toStdString() == command.menu)
                for (QAction* action : menu->menu()->actions())
                    if (action->text().toStdString() == command.title) return action;
        return nullptr;
    };
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.title);
        if (!command.menu.empty()) {
            QAction* item = itemOf(command);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isEnabled(), command.duringRun);
        }
        for (int k = 0; command.control != 0 && k < command.controls; ++k)
            EXPECT_EQ(dialog->Control(command.control + k)->isEnabled(),
                      command.duringRun || command.control == IdAuto);
    }
    // Those that would take the session from the run, whatever the table says.
    for (const char* title : {"&Paste recipe", "&Copy recipe", "Step &back", "&Go to generation..."})
        EXPECT_FALSE(Item(title)->isEnabled()) << title;
    Button(IdAuto)->click();
    WaitIdle();
}

}  // namespace
}  // namespace brindle
