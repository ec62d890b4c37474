// A run holds the session on its own thread: commands posted meanwhile land
// before its next step, stopping never waits for a paced step, and the last
// picture is published when it ends. Built and run under ThreadSanitizer
// too.
#include "session/run_engine.h"

#include <gtest/gtest.h>

#include <mutex>
#include <system_error>
#include <thread>

#include "resources/dialog_templates.h"
#include "tests/session/recording_frames.h"

namespace brindle {
namespace {

using Clock = RunEngine::Clock;
using namespace std::chrono_literals;

using test::RecordingFrames;

class RunEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.Resize(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
        session.settings().SetRule(30);
    }
    // Waits for the run's report that satisfies pred, and returns it.
    RunReport WaitForReport(const std::function<bool(const RunReport&)>& pred) {
        for (;;) {
            if (auto report = engine.TakeReport(); report && pred(*report)) return *report;
            std::this_thread::yield();
        }
    }
    std::int64_t WaitForGeneration(std::int64_t atLeast) {
        for (;;) {
            const auto readout = LatestReadout();
            if (readout && *readout >= atLeast) return *readout;
            std::this_thread::yield();
        }
    }
    // The step read-out the run last published, whether or not a wait has
    // taken it already: taking the updates empties them, and a run stopped
    // before its next step publishes none again.
    std::optional<std::int64_t> LatestReadout() {
        if (const auto readout = updates.Take().stepReadout) latestReadout_ = readout;
        return latestReadout_;
    }

    Session session;
    RecordingFrames frames;
    LatestRunUpdates updates;
    RunEngine engine{frames, updates};

private:
    std::optional<std::int64_t> latestReadout_;
};

TEST_F(RunEngineTest, AResetAndAStepPublishTheirPictures) {
    ASSERT_TRUE(engine.Start(session, RunEngine::RunKind::Reset));
    engine.Join();
    EXPECT_EQ(frames.Count(), 1);
    ASSERT_TRUE(engine.Start(session, RunEngine::RunKind::Step));
    engine.Join();
    EXPECT_EQ(frames.Count(), 2);
    EXPECT_EQ(session.automaton().generation, 1);
    EXPECT_EQ(frames.Last().Pixel(189, 1), LiveColor);
    EXPECT_EQ(LatestReadout(), 1);
}

// A paced run waits a second between steps; a command posted during the
// wait is taken before the next step, and shown in a report at once.
TEST_F(RunEngineTest, APostedCommandLandsBeforeTheNextStep) {
    session.settings().SetSpeed(1);
    ASSERT_TRUE(engine.Start(session, RunEngine::RunKind::Continuous));
    WaitForGeneration(1);
    std::int64_t takenAt = -1;
    engine.Post([&takenAt](Session& s, RunUpdates&) {
        takenAt = s.automaton().generation;
        s.settings().SetRule(90);
    });
    const RunReport report = WaitForReport([](const RunReport& r) { return r.commandsApplied == 1; });
    EXPECT_EQ(report.fields.Rule(), 90);
    engine.Stop();
    EXPECT_EQ(takenAt, 1);
}

// Stopping during a paced wait returns before the step falls due. A stop
// that came late already (a busy machine) proves nothing and is tried again.
TEST_F(RunEngineTest, StoppingDuringAPacedWaitReturnsAtOnce) {
    session.settings().SetSpeed(1);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::int64_t next = session.automaton().generation + 1;
        ASSERT_TRUE(engine.Start(session, RunEngine::RunKind::Continuous));
        const Clock::time_point started = Clock::now();
        WaitForGeneration(next);
        const Clock::time_point asked = Clock::now();
        engine.Stop();
        const Clock::time_point stopped = Clock::now();
        if (asked - started >= 1s) continue;
        EXPECT_LT(stopped, engine.NextDue());
        return;
    }
    FAIL() << "no stop was asked for within a second of a run's start";
}

// The last picture published is the automaton as the run left it, though
// a full-speed run draws only the frames it publishes.
TEST_F(RunEngineTest, TheLastFrameIsPublishedAtStop) {
    ASSERT_TRUE(engine.Start(session, RunEngine::RunKind::Continuous));
    WaitForGeneration(500);
    engine.Stop();
    const OffscreenSurface last = frames.Last();
    NullProgress quiet;
    session.picture().Redraw(quiet);
    const OffscreenSurface& now = session.view().Surface();
    ASSERT_EQ(last.Width(), now.Width());
    for (int py = 0; py < now.Height(); ++py)
        for (int px = 0; px < now.Width(); ++px) ASSERT_EQ(last.Pixel(px, py), now.Pixel(px, py)) << px << "," << py;
    EXPECT_EQ(LatestReadout(), session.automaton().generation);
}

// A command posted as the run ends, after its last look at the queue, is
// taken by the join that gives the session back.
TEST_F(RunEngineTest, ACommandPostedAfterTheRunsEndIsTakenAtTheJoin) {
    ASSERT_TRUE(engine.Start(session, RunEngine::RunKind::Step));
    while (engine.Active()) std::this_thread::yield();
    engine.Post([](Session& s, RunUpdates&) { s.settings().SetRule(110); });
    engine.Join();
    EXPECT_EQ(session.Rule(), 110);
    EXPECT_FALSE(engine.Started());
}

// Destroying the engine mid-run stops the run, paced wait or not.
TEST_F(RunEngineTest, DestroyingTheEngineEndsAnyRun) {
    for (const int rate : {0, 1}) {
        session.settings().SetSpeed(rate);
        const std::int64_t next = session.automaton().generation + 1;
        RunEngine running(frames, updates);
        ASSERT_TRUE(running.Start(session, RunEngine::RunKind::Continuous));
        WaitForGeneration(next);
    }
}

TEST_F(RunEngineTest, ARunThatCannotStartLeavesNothingRunning) {
    engine.startThread = [](std::function<void(std::stop_token)>) -> std::jthread {
        throw std::system_error(EAGAIN, std::generic_category());
    };
    EXPECT_FALSE(engine.Start(session, RunEngine::RunKind::Step));
    EXPECT_FALSE(engine.Active());
    EXPECT_FALSE(engine.Started());
}

// The pacer's schedule, from the times it is given.
TEST(RunPacerTest, StepsAreEvenlySpacedAtTheRate) {
    RunPacer pacer;
    const Clock::time_point start = Clock::now();
    pacer.Begin(start);
    EXPECT_EQ(pacer.NextStep(start, 100), start);
    pacer.Stepped();
    EXPECT_EQ(pacer.NextStep(start + 1ms, 100), start + 10ms);
    pacer.Stepped();
    EXPECT_EQ(pacer.NextStep(start + 12ms, 100), start + 20ms);
    EXPECT_EQ(pacer.NextStep(start + 12ms, 0), start + 12ms);  // full speed: now
}

// A run that fell behind (a step took longer than the rate allows) counts
// afresh: it never hurries through the steps it missed.
TEST(RunPacerTest, AfterFallingBehindTheStepsKeepTheirSpacing) {
    RunPacer pacer;
    const Clock::time_point start = Clock::now();
    pacer.Begin(start);
    pacer.NextStep(start, 100);
    pacer.Stepped();
    const Clock::time_point resumed = start + 300ms;  // thirty steps' time without a step
    EXPECT_EQ(pacer.NextStep(resumed, 100), resumed);
    pacer.Stepped();
    EXPECT_EQ(pacer.NextStep(resumed, 100), resumed + 10ms);
    pacer.Stepped();
    EXPECT_EQ(pacer.NextDue(), resumed + 20ms);
}

TEST(RunPacerTest, ANewRateCountsFromTheChange) {
    RunPacer pacer;
    const Clock::time_point start = Clock::now();
    pacer.Begin(start);
    pacer.NextStep(start, 10);
    pacer.Stepped();
    EXPECT_EQ(pacer.NextStep(start + 5ms, 1000), start + 5ms);
    pacer.Stepped();
    EXPECT_EQ(pacer.NextStep(start + 5ms, 1000), start + 6ms);
}

}  // namespace
}  // namespace brindle
