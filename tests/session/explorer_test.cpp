// The explorer's commands without a window: a stand-in display answers
// its questions and keeps what it was shown, as the window would show it.
// Runs happen on the run engine's worker, ticked as the window's frame
// timer would; built and run under ThreadSanitizer too.
#include "session/explorer.h"

#include <gtest/gtest.h>

#include <deque>
#include <system_error>
#include <thread>

#include "core/bit_ring.h"
#include "core/first_row.h"
#include "core/recipe.h"
#include "resources/dialog_templates.h"
#include "session/command_table.h"
#include "tests/session/recording_frames.h"

namespace brindle {
namespace {

using Tone = ExplorerDisplay::Tone;

// Shows each report as the window does: the latest of every value, the
// fields written back into the texts the next reading takes.
class FakeDisplay final : public ExplorerDisplay {
public:
    void Show(const ExplorerReport& report) override {
        activities.push_back(report.activity);
        enabled = report.enabled;
        if (report.fields) fields = *report.fields;
        if (report.fields && report.writeControls) {
            texts.color = {std::to_string(fields.paintColor.red), std::to_string(fields.paintColor.green),
                           std::to_string(fields.paintColor.blue)};
            texts.showMask = fields.showMask;
            for (int k = 0; k < 8; ++k) texts.ruleBoxes[k] = fields.ruleFlags[k] != 0;
            texts.ruleNumber = std::to_string(fields.ruleNumber);
        }
        if (report.statusText) status = *report.statusText;
        for (const auto& progress : report.progress)
            if (progress.stepReadout) stepReadout = *progress.stepReadout;
        if (report.runEnded) ++runsEnded;
    }
    FieldTexts ReadFields() override { return texts; }
    void FailField(int control, const std::string& message) override {
        failedField = control;
        Message(Tone::Warning, message);
    }
    void Message(Tone tone, const std::string& text) override {
        messages.push_back(text);
        tones.push_back(tone);
    }
    std::optional<std::string> AskText(const std::string& title, const std::string&,
                                       const std::string& initial) override {
        asked.push_back(title + ":" + initial);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<PaintColor> ChooseColor(PaintColor) override { return std::nullopt; }
    std::optional<std::string> ChooseSaveFile(bool) override { return std::nullopt; }
    std::string ClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    void OpenAtlas(const SessionFields&) override {}
    void OpenMeasures() override {}
    void OpenBasins(const SessionFields&) override {}
    void OpenDerrida(const SessionFields&) override {}
    void ShowHelp(const std::string&) override {}
    void ShowAbout() override {}
    void Close() override {}

    FieldTexts texts{{"0", "0", "0"}, false, {}, "0"};
    SessionFields fields;
    std::vector<bool> enabled;
    std::vector<Activity> activities;
    std::string status;
    std::int64_t stepReadout = -1;
    int runsEnded = 0;
    int failedField = 0;
    std::vector<std::string> messages;
    std::vector<Tone> tones;
    // One answer a question, then cancel.
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> asked;
    std::string clipboard;
};

class ExplorerTest : public ::testing::Test {
protected:
    void SetUp() override {
        explorer.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
        WaitIdle();
    }
    // Ticks as the window's frame timer does until pred holds; false once
    // a minute has passed, for a fault that would otherwise hang.
    bool WaitUntil(const std::function<bool()>& pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            explorer.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void WaitIdle() {
        ASSERT_TRUE(WaitUntil([&] { return explorer.activity() == Activity::Idle; }));
    }
    std::int64_t Generation() { return explorer.IdleSession().automaton().generation; }
    std::string CurrentRowText() {
        const Automaton& a = explorer.IdleSession().automaton();
        std::string row;
        for (int x = 0; x < a.cellsWide; ++x) row += a.Cell(x, a.CurrentRow()) == LiveColor ? '1' : '0';
        return row;
    }
    std::string FirstRowText(int from, int to) {
        const Automaton& a = explorer.IdleSession().automaton();
        std::string row;
        for (int x = from; x <= to; ++x) row += a.Cell(x, 0) == LiveColor ? '1' : '0';
        return row;
    }
    static std::size_t IndexOf(const std::string& title) {
        for (std::size_t k = 0; k < Commands().size(); ++k)
            if (Commands()[k].title == title) return k;
        ADD_FAILURE() << "no command " << title;
        return 0;
    }

    FakeDisplay display;
    test::RecordingFrames frames;
    Explorer explorer{display, frames};
};

TEST_F(ExplorerTest, BetweenRunsACommandActsAndShowsAtOnce) {
    explorer.Invoke(CommandId::Speed, 30);
    EXPECT_EQ(explorer.activity(), Activity::Idle);
    EXPECT_EQ(display.fields.speed, 30);
    EXPECT_NE(display.status.find("Speed: 30 a second."), std::string::npos);
    explorer.Invoke(CommandId::Faster);
    EXPECT_EQ(display.fields.speed, 100);

    // A rule just typed grows a screenful, and the fields follow.
    display.texts.ruleNumber = "110";
    explorer.Invoke(CommandId::RuleNumber);
    EXPECT_EQ(display.texts.ruleBoxes[1], true);  // 001 makes a live cell in 110
    EXPECT_EQ(display.status.rfind("Rule 110: mirror 124", 0), 0u);
}

// The status line says when the current row is a Garden of Eden, and what
// a step back past the history found, until the next command.
TEST_F(ExplorerTest, StatusLineSaysGardenOfEdenAndWhatAStepBackFound) {
    explorer.Invoke(CommandId::GrowWhenBrowsing, 0, false);
    explorer.SetRule(0);  // nothing steps to a single live cell
    WaitIdle();
    EXPECT_NE(display.status.find("Edges: ring.\nGarden of Eden."), std::string::npos);
    explorer.Invoke(CommandId::StepBack);
    EXPECT_NE(display.status.find("Edges: ring.\nGarden of Eden: no row steps to this one; nothing changed."),
              std::string::npos);
    EXPECT_EQ(Generation(), 0);
    explorer.Invoke(CommandId::Step);
    WaitIdle();
    EXPECT_EQ(display.status.find("Garden of Eden"), std::string::npos);  // every row steps to the dead one

    explorer.SetRule(51);  // a row's one predecessor is its complement
    WaitIdle();
    explorer.Invoke(CommandId::StepBack);
    const int width = explorer.IdleSession().automaton().cellsWide;
    EXPECT_NE(display.status.find("Stepped back to a predecessor: " + std::to_string(width) + " cells changed."),
              std::string::npos);
    explorer.Invoke(CommandId::Speed, 30);
    EXPECT_EQ(display.status.find("Stepped back"), std::string::npos);

    // An open line's row has the line beyond it: no row of its own is a
    // Garden of Eden, not even the one no ring's row steps to.
    explorer.Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
    explorer.SetRule(0);
    WaitIdle();
    EXPECT_EQ(display.status.find("Garden of Eden"), std::string::npos) << display.status;
}

// Step back past a far jump's history computes the run's own previous
// generation again (rule 110 on a 16-cell ring: generation 999 is not the
// row's closest predecessor); the jump's own screenful is undone as a
// run's; a row the run does not explain (painted) steps to a predecessor,
// which then starts a run of its own that the copied recipe draws.
TEST_F(ExplorerTest, StepBackPastAFarJumpLandsOnTheRunsOwnRows) {
    display.clipboard = "rule=110 width=16";
    explorer.Invoke(CommandId::PasteRecipe);
    WaitIdle();
    BitRing run(16);
    run.SetCells(FirstRowCells(FirstRow{}, 16));
    std::vector<std::string> rows;
    for (int g = 0; g <= 1000; ++g) {
        std::string row;
        for (int x = 0; x < 16; ++x) row += run.Cell(x) ? '1' : '0';
        rows.push_back(row);
        run.Step(110);
    }
    display.answers = {"1000"};
    explorer.Invoke(CommandId::GoTo);
    WaitIdle();
    ASSERT_EQ(CurrentRowText(), rows[1000]);
    const int kept = explorer.IdleSession().automaton().cellsHigh - 1;
    for (int k = 1; k <= kept; ++k) {
        explorer.Invoke(CommandId::StepBack);
        ASSERT_EQ(explorer.activity(), Activity::Idle) << k;  // undone at once
        ASSERT_EQ(CurrentRowText(), rows[1000 - k]) << k;
    }
    explorer.Invoke(CommandId::StepBack);  // past the history: computed again on the worker
    EXPECT_EQ(explorer.activity(), Activity::Jumping);
    WaitIdle();
    EXPECT_EQ(Generation(), 999 - kept);
    EXPECT_EQ(CurrentRowText(), rows[999 - kept]);
    EXPECT_NE(display.status.find("Stepped back to generation " + std::to_string(999 - kept) +
                                  " of the run, computed again from its first row."),
              std::string::npos);
    explorer.Invoke(CommandId::StepBack);
    EXPECT_EQ(CurrentRowText(), rows[998 - kept]);  // the recomputed screenful undone again

    // A row made from a painted one is no row of the run: past the history
    // it steps to a predecessor, the first row now.
    explorer.Invoke(CommandId::Reset);
    WaitIdle();
    const Rect view = explorer.IdleSession().view().viewRect;
    explorer.Point({PointerInput::Kind::PressLeft, view.left + 3, view.top});
    explorer.Point({PointerInput::Kind::ReleaseLeft});
    display.answers = {"400"};
    explorer.Invoke(CommandId::GoTo);
    WaitIdle();
    for (int k = 0; k < kept; ++k) explorer.Invoke(CommandId::StepBack);
    ASSERT_EQ(Generation(), 400 - kept);
    explorer.Invoke(CommandId::StepBack);
    EXPECT_EQ(explorer.activity(), Activity::Idle);
    ASSERT_NE(display.status.find("Stepped back to a predecessor"), std::string::npos) << display.status;
    EXPECT_EQ(Generation(), 0);
    const std::string predecessor = CurrentRowText();
    EXPECT_NE(display.status.find("First row: pattern " + predecessor + "."), std::string::npos) << display.status;
    explorer.Invoke(CommandId::CopyRecipe);
    const Recipe recipe = std::get<Recipe>(ParseRecipe(display.clipboard));
    std::string drawn;
    for (const std::uint8_t cell : FirstRowCells(recipe.firstRow, recipe.width)) drawn += cell ? '1' : '0';
    EXPECT_EQ(drawn, predecessor);
}

// Copy row gives the current row cell for cell, which a pattern as wide as
// the ring seeds again exactly.
TEST_F(ExplorerTest, CopyRowGivesTheRowThatAPatternSeedsAgain) {
    explorer.SetRule(30);
    WaitIdle();
    for (int k = 0; k < 7; ++k) {
        explorer.Invoke(CommandId::Step);
        WaitIdle();
    }
    const std::string row = CurrentRowText();
    explorer.Invoke(CommandId::CopyRow);
    EXPECT_EQ(display.clipboard, row);
    display.answers = {display.clipboard};
    explorer.Invoke(CommandId::Pattern);
    WaitIdle();
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(CurrentRowText(), row);
}

// During a run every command is posted: rule changes given faster than
// the run's reports add up, a paint click (which reads the fields, still
// showing the rule of the last report) takes none back, and the pointer
// moving all the while does not keep the fields from being shown.
TEST_F(ExplorerTest, DuringARunCommandsArePostedAndShownOnceTaken) {
    display.texts.ruleNumber = "90";
    explorer.Invoke(CommandId::RuleNumber);
    WaitIdle();
    explorer.Invoke(CommandId::Auto, 0, true);
    ASSERT_EQ(explorer.activity(), Activity::Running);
    ASSERT_TRUE(WaitUntil([&] { return display.stepReadout > 2; }));
    explorer.Invoke(CommandId::NextRule);
    explorer.Invoke(CommandId::NextRule);
    explorer.Point({PointerInput::Kind::PressLeft, 100, 100});
    explorer.Point({PointerInput::Kind::ReleaseLeft});
    int k = 0;
    ASSERT_TRUE(WaitUntil([&] {
        explorer.Point({PointerInput::Kind::Move, 100 + ++k % 50, 100});
        return display.fields.ruleNumber == 92;
    }));
    EXPECT_EQ(display.texts.ruleNumber, "92");
    explorer.Invoke(CommandId::Auto, 0, false);
    EXPECT_EQ(display.activities.back(), Activity::Stopping);
    WaitIdle();
    EXPECT_EQ(explorer.IdleSession().Rule(), 92);
    EXPECT_EQ(display.activities.back(), Activity::Idle);
}

// Between runs a command is enabled as the session allows; during a run
// exactly when the table says it acts during one.
TEST_F(ExplorerTest, EachCommandIsAvailableAsTheTableSays) {
    const std::size_t back = IndexOf("Step &back");
    explorer.Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
    WaitIdle();
    EXPECT_FALSE(display.enabled[back]);
    explorer.Invoke(CommandId::Step);
    WaitIdle();
    EXPECT_TRUE(display.enabled[back]);
    explorer.Invoke(CommandId::StepBack);
    EXPECT_EQ(Generation(), 0);
    EXPECT_EQ(display.stepReadout, 0);
    EXPECT_FALSE(display.enabled[back]);

    explorer.Invoke(CommandId::Step);
    WaitIdle();
    explorer.Invoke(CommandId::Speed, 10);
    explorer.Invoke(CommandId::Auto, 0, true);
    ASSERT_EQ(display.enabled.size(), Commands().size());
    for (std::size_t k = 0; k < Commands().size(); ++k) {
        const bool expected = Commands()[k].duringRun || Commands()[k].endsRun;
        EXPECT_EQ(display.enabled[k], expected) << Commands()[k].title;
        EXPECT_EQ(explorer.Enabled(Commands()[k]), expected) << Commands()[k].title;
    }
    explorer.Invoke(CommandId::Auto, 0, false);
    WaitIdle();
    EXPECT_TRUE(display.enabled[back]);
}

// In every activity a run can be in, the window enables exactly the
// commands the table lets act during a run, and between runs those the
// session can take; the run is held before its first step meanwhile. Step
// back, Go to and the recipes never act during one, nor a zoom.
TEST_F(ExplorerTest, EveryActivityEnablesTheCommandsTheTableSays) {
    auto go = std::make_shared<std::atomic<bool>>(false);
    explorer.Engine().startThread = [go](std::function<void(std::stop_token)> body) {
        return std::jthread([go, body = std::move(body)](std::stop_token stop) {
            while (!go->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            body(stop);
        });
    };
    const auto expectTable = [&](Activity activity) {
        SCOPED_TRACE(static_cast<int>(activity));
        ASSERT_EQ(explorer.activity(), activity);
        ASSERT_EQ(display.enabled.size(), Commands().size());
        for (std::size_t k = 0; k < Commands().size(); ++k) {
            const Command& command = Commands()[k];
            const bool endsIt = activity == Activity::Running || activity == Activity::Jumping;
            const bool expected = activity != Activity::Idle
                                      ? command.duringRun || (command.endsRun && endsIt)
                                      : !command.available || command.available(explorer.IdleSession());
            EXPECT_EQ(display.enabled[k], expected) << command.title;
        }
        if (activity == Activity::Idle) return;
        for (const char* never :
             {"Step &back", "&Go to generation...", "&Copy recipe", "&Paste recipe", "Zoom &in", "Zoom &out"})
            EXPECT_FALSE(display.enabled[IndexOf(never)]) << never;
        // Invoked all the same, none of them acts.
        const std::uint64_t posted = explorer.Engine().CommandsPosted();
        const std::size_t asked = display.asked.size();
        explorer.Invoke(CommandId::ZoomIn);
        explorer.Invoke(CommandId::GoTo);
        explorer.Invoke(CommandId::CopyRecipe);
        EXPECT_EQ(explorer.Engine().CommandsPosted(), posted);
        EXPECT_EQ(display.asked.size(), asked);
        EXPECT_EQ(explorer.activity(), activity);
    };
    const auto release = [&] {
        go->store(true);
        WaitIdle();
        go->store(false);
        expectTable(Activity::Idle);
    };
    go->store(true);
    explorer.Invoke(CommandId::Step);
    WaitIdle();
    go->store(false);
    expectTable(Activity::Idle);

    explorer.Invoke(CommandId::Step);
    expectTable(Activity::Busy);
    release();
    explorer.Invoke(CommandId::Auto, 0, true);
    expectTable(Activity::Running);
    explorer.Invoke(CommandId::Auto, 0, false);
    expectTable(Activity::Stopping);
    release();
    display.answers = {"5000"};
    explorer.Invoke(CommandId::GoTo);
    expectTable(Activity::Jumping);
    release();
}

TEST_F(ExplorerTest, ARunThatCannotStartGivesTheCommandsBackAndSaysSo) {
    explorer.Engine().startThread = [](std::function<void(std::stop_token)>) -> std::jthread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    explorer.Invoke(CommandId::Auto, 0, true);
    EXPECT_EQ(explorer.activity(), Activity::Idle);
    EXPECT_EQ(display.activities.back(), Activity::Idle);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0], "The run could not start: the system has no thread to spare.");
    EXPECT_EQ(display.tones[0], Tone::Critical);
    EXPECT_EQ(Generation(), 0);
}

// A random row from a seed the user fixed is the row SplitMix64 gives, and
// the same at every reset; without a fixed seed each reset draws a new one.
TEST_F(ExplorerTest, RandomRowsFromAFixedOrAFreshSeed) {
    display.answers = {"42"};
    explorer.Invoke(CommandId::Seed);
    explorer.Invoke(CommandId::FirstRowMode, static_cast<int>(FirstRow::Mode::Random));
    WaitIdle();
    EXPECT_EQ(display.fields.firstRow.mode, FirstRow::Mode::Random);
    const std::vector<std::uint8_t> expected = FirstRowCells({FirstRow::Mode::Random, 50, 42, ""}, 372);
    std::string row;
    for (std::uint8_t cell : expected) row += cell ? '1' : '0';
    EXPECT_EQ(FirstRowText(0, 371), row);
    EXPECT_NE(display.status.find("First row: random, 50 % live, seed 42 (fixed)."), std::string::npos);
    explorer.Invoke(CommandId::Reset);
    WaitIdle();
    EXPECT_EQ(FirstRowText(0, 371), row);

    display.answers = {"  "};
    explorer.Invoke(CommandId::Seed);
    WaitIdle();
    const std::string first = display.status;
    explorer.Invoke(CommandId::Reset);
    WaitIdle();
    EXPECT_NE(display.status, first);
    EXPECT_EQ(display.status.find("(fixed)"), std::string::npos);

    display.answers = {"150", "20"};
    explorer.Invoke(CommandId::Density);
    ASSERT_EQ(display.messages, std::vector<std::string>{"Please enter an integer between 1 and 99."});
    explorer.Invoke(CommandId::Density);
    WaitIdle();
    EXPECT_NE(display.status.find("random, 20 % live"), std::string::npos);
}

// A pattern that is not one changes nothing, the mode shown included (the
// menu checked its item when it was chosen).
TEST_F(ExplorerTest, PatternsSeedTheirCellsAndBadOnesChangeNothing) {
    display.answers = {"1101"};
    explorer.Invoke(CommandId::Pattern);
    WaitIdle();
    EXPECT_EQ(FirstRowText(186, 194), "000110100");
    EXPECT_NE(display.status.find("First row: pattern 1101."), std::string::npos);

    display.answers = {"10a1"};
    explorer.Invoke(CommandId::Pattern);
    EXPECT_EQ(display.messages,
              std::vector<std::string>{"A pattern holds only the digits 0 and 1, at least one of them."});
    EXPECT_EQ(display.fields.firstRow.mode, FirstRow::Mode::Pattern);
    EXPECT_EQ(FirstRowText(186, 194), "000110100");

    explorer.Invoke(CommandId::FirstRowMode, static_cast<int>(FirstRow::Mode::SingleCell));
    WaitIdle();
    explorer.Invoke(CommandId::Pattern);  // cancelled
    EXPECT_EQ(display.fields.firstRow.mode, FirstRow::Mode::SingleCell);
    EXPECT_EQ(FirstRowText(186, 194), "000010000");
}

// A pattern as wide as the ring is that row from column 0; a wider one is
// refused with both widths wherever it would land (the prompt, a narrower
// ring, a pasted recipe), and nothing changes.
TEST_F(ExplorerTest, ARingWidePatternIsThatRowAndAWiderOneIsRefused) {
    const std::string row = "1" + std::string(370, '0') + "1";
    display.answers = {row};
    explorer.Invoke(CommandId::Pattern);
    WaitIdle();
    EXPECT_EQ(FirstRowText(0, 371), row);

    display.answers = {row + "1"};
    explorer.Invoke(CommandId::Pattern);
    display.answers = {"100", std::nullopt};
    explorer.Invoke(CommandId::RingWidth);
    display.clipboard = "rule=30 width=12 start=1010101010101";
    explorer.Invoke(CommandId::PasteRecipe);
    EXPECT_EQ(display.messages,
              (std::vector<std::string>{
                  "The pattern is 373 cells wide, the ring 372: shorten the pattern, or widen the ring.",
                  "The pattern is 372 cells wide, the ring 100: shorten the pattern, or widen the ring.",
                  "The recipe's row does not fit: the pattern is 13 cells wide, the ring 12."}));
    EXPECT_EQ(display.fields.firstRow.pattern, row);
    EXPECT_EQ(explorer.IdleSession().automaton().cellsWide, 372);
    EXPECT_EQ(FirstRowText(0, 371), row);
}

// A generation that cannot be gone to is asked for again as typed; the
// jump runs as Auto runs and ends by itself.
TEST_F(ExplorerTest, GoToAsksAgainUntilItCanGoThenJumps) {
    display.answers = {"-6", "+5,000"};
    explorer.Invoke(CommandId::GoTo);
    ASSERT_EQ(display.asked, (std::vector<std::string>{"Go to generation:0", "Go to generation:-6"}));
    EXPECT_EQ(display.messages, std::vector<std::string>{"Please enter an integer between 0 and 1099511627776."});
    EXPECT_EQ(explorer.activity(), Activity::Jumping);
    WaitIdle();
    EXPECT_EQ(Generation(), 5000);
    EXPECT_EQ(display.stepReadout, 5000);
    EXPECT_EQ(display.runsEnded, 2);  // the start-up reset's and the jump's
}

// A jump on open edges that would not fit in memory is refused before it
// starts, with the figures, and asked for again; nothing changes. (With
// the difference on: a jump of the run alone the memo may take, within its
// store.)
TEST_F(ExplorerTest, AnOpenJumpThatWouldNotFitIsRefusedWithTheFigure) {
    explorer.Invoke(CommandId::Edges, static_cast<int>(Edges::Open));
    WaitIdle();
    explorer.Invoke(CommandId::Difference, 0, true);
    WaitIdle();
    display.answers = {"2^40", std::nullopt};
    explorer.Invoke(CommandId::GoTo);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0].rfind(
                  "Going to generation 1099511627776 on open edges needs up to 3.8 TB of memory, and ", 0),
              0u)
        << display.messages[0];
    EXPECT_NE(display.messages[0].find(" are free: go less far, or choose other edges."), std::string::npos);
    EXPECT_EQ(display.asked.size(), 2u);
    EXPECT_EQ(explorer.activity(), Activity::Idle);

    display.clipboard = "rule=30 edges=open generation=1099511627776 flip=5@0";
    explorer.Invoke(CommandId::PasteRecipe);
    EXPECT_EQ(display.messages.size(), 2u);
    EXPECT_EQ(explorer.activity(), Activity::Idle);
    EXPECT_EQ(Generation(), 0);
}

// A recipe wider than the picture is refused before anything changes; one
// of another width sets the ring's and runs to its last generation with
// its rule and first row; one as wide as the picture follows it again.
TEST_F(ExplorerTest, APastedRecipeRunsToItsLastGeneration) {
    display.clipboard = "rule=30 width=5000 generation=7";
    explorer.Invoke(CommandId::PasteRecipe);
    ASSERT_EQ(display.messages.size(), 1u);
    EXPECT_EQ(display.messages[0],
              "The recipe's ring is 5000 cells wide, this window's picture 372: widen the window, or change the "
              "recipe's width.");
    EXPECT_EQ(explorer.activity(), Activity::Idle);
    EXPECT_EQ(explorer.IdleSession().Rule(), 0);

    display.clipboard = "rule=90 width=12 start=101 generation=10 generations=5";
    explorer.Invoke(CommandId::PasteRecipe);
    EXPECT_EQ(explorer.activity(), Activity::Jumping);
    WaitIdle();
    EXPECT_EQ(Generation(), 14);
    EXPECT_EQ(explorer.IdleSession().automaton().cellsWide, 12);
    EXPECT_EQ(display.fields.ruleNumber, 90);
    EXPECT_EQ(display.texts.ruleNumber, "90");
    EXPECT_NE(display.status.find("First row: pattern 101."), std::string::npos);
    EXPECT_NE(display.status.find("Width: 12 cells."), std::string::npos);
    EXPECT_EQ(explorer.IdleSession().PictureRecipe().width, 12);

    display.clipboard = "rule=90 width=372";
    explorer.Invoke(CommandId::PasteRecipe);
    WaitIdle();
    EXPECT_EQ(explorer.IdleSession().automaton().cellsWide, 372);
    EXPECT_EQ(display.status.find("Width:"), std::string::npos);
}

// A bad field stops the reading at its message; the fields read before it
// are taken, and the step still runs.
TEST_F(ExplorerTest, AStepReadsTheFieldsFirst) {
    display.texts.color = {"12", "abc", "0"};
    display.texts.ruleNumber = "4";
    explorer.Invoke(CommandId::Step);
    EXPECT_EQ(display.failedField, IdGreen);
    EXPECT_EQ(display.messages, std::vector<std::string>{"Please enter an integer between 0 and 255."});
    WaitIdle();
    EXPECT_EQ(Generation(), 1);
    EXPECT_EQ(explorer.IdleSession().Fields().paintColor.red, 12);
    EXPECT_EQ(explorer.IdleSession().Rule(), 0);  // not reached
}

}  // namespace
}  // namespace brindle
