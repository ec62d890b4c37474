#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "session/run_pacer.h"
#include "session/run_updates.h"
#include "session/session.h"
#include "view/offscreen_surface.h"

namespace brindle {

// Where the pictures go: the window's frame. Publish is called by whoever
// holds the session (a run's thread at most once a display frame), never
// while another call runs; Create and CopyTo by the frame's owner between
// publishes.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // A frame of width x height in fill.
    virtual void Create(int width, int height, ColorValue fill) = 0;
    virtual void Publish(const OffscreenSurface& surface) = 0;
    // The latest frame in the surface's own colours.
    virtual void CopyTo(OffscreenSurface& surface) const = 0;
};

// What a run last published besides the picture and the progress.
struct RunReport {
    SessionFields fields;
    std::string pointerReadout;
    // The measures of the generations stepped since the last report taken
    // (while the session records them), and what the status line shows of
    // them.
    std::vector<MeasurePoint> points;
    std::vector<MeasureFold> folds;
    RunFindings findings;
    // How many posted commands the session had taken by then.
    std::uint64_t commandsApplied = 0;
};

// Runs on a worker thread that is handed the session: a reset, one step, or
// steps until stopped. While a run is active nobody else touches the
// session; the owner posts commands, which the worker applies in order
// before its next step, and reads what the worker publishes: the picture
// (into the FrameSink), the progress and step read-out (into the updates)
// and a RunReport, at most once a display frame. The surface is drawn only
// for the frames published. Joining gives the session back.
//
// Every member is called by the owner's thread only.
class RunEngine {
public:
    using Clock = std::chrono::steady_clock;
    using Command = std::function<void(Session&, RunUpdates&)>;
    // Reset: the first row again (Session::Reset); Step: one generation,
    // once the cells a jump on open edges left out are made (stoppable);
    // Continuous: steps at the session's speed until stopped; Browse: a
    // reset that grows the rule (Session::Browse); GoTo: a run to a
    // generation, stopped as a continuous run is (Step back's run computed
    // again is one); Replay: a reset, then GoTo.
    enum class RunKind { Reset, Step, Continuous, Browse, GoTo, Replay };

    // At most this often a run publishes.
    static constexpr Clock::duration DisplayFrame = std::chrono::microseconds(16667);
    // Steps a full-speed run makes between looks at the clock, which cost
    // a good part of a step; a command posted cuts the batch short.
    static constexpr int FullSpeedBatch = 32;

    RunEngine(FrameSink& frames, LatestRunUpdates& updates);
    RunEngine(const RunEngine&) = delete;
    RunEngine& operator=(const RunEngine&) = delete;
    ~RunEngine() { Stop(); }

    // Unless a run is active, joins any ended one and hands the session to
    // a new worker running `kind` (GoTo: to generation `target`). False,
    // with nothing running, when no thread can start.
    bool Start(Session& session, RunKind kind, std::int64_t target = 0);
    // While a run is active: applied by the worker before its next step, or
    // by Join when the run has ended first.
    void Post(Command command);
    // Ends a continuous run after the step under way; a paced wait ends at
    // once. Does not wait.
    void RequestStop();
    // RequestStop and Join.
    void Stop();
    // Waits for the worker to end and takes the session back, applying any
    // command the run ended before taking.
    void Join();

    // Whether a worker holds the session: false once its run has ended.
    bool Active() const { return active_.load(); }
    // Whether a worker was started and not yet joined.
    bool Started() const { return worker_.joinable(); }

    // The report published since the last call, if any.
    std::optional<RunReport> TakeReport();
    // Points' room the owner is done with: the next report's points are
    // handed over in it instead of copied out (room beyond a frame's is let
    // go).
    void GiveBackPoints(std::vector<MeasurePoint> points);
    std::uint64_t CommandsPosted() const { return posted_; }

    // When a continuous run's next step falls due as its schedule stands;
    // read only between runs.
    Clock::time_point NextDue() const { return pacer_.NextDue(); }

    // Starts the worker; tests replace it to see a start fail (by throwing
    // std::system_error, as std::jthread does).
    std::function<std::jthread(std::function<void(std::stop_token)>)> startThread =
        [](std::function<void(std::stop_token)> body) { return std::jthread(std::move(body)); };

private:
    void Work(std::stop_token stop, RunKind kind, std::int64_t target);
    void RunContinuously(const std::stop_token& stop);
    // Applies the posted commands in order; whoever holds the session.
    void ApplyCommands();
    // Waits until `until`, a posted command or a stop, whichever is first.
    void WaitUntil(const std::stop_token& stop, Clock::time_point until);
    // Draws the picture if steps went undrawn, and publishes it with the
    // report.
    void PublishNow();
    // PublishNow, unless the last frame went less than a display frame
    // before `now`.
    void PublishIfDue(Clock::time_point now);

    FrameSink& frames_;
    LatestRunUpdates& updates_;
    Session* session_ = nullptr;
    std::jthread worker_;
    std::atomic<bool> active_{false};
    std::uint64_t posted_ = 0;

    std::mutex mutex_;
    std::condition_variable_any commandPosted_;
    std::vector<Command> queue_;  // guarded by mutex_
    std::atomic<bool> queued_{false};
    RunReport published_;              // guarded by mutex_
    bool fresh_ = false;               // guarded by mutex_: published_ not yet taken
    std::vector<MeasurePoint> spare_;  // guarded by mutex_: room given back

    // The worker's own, or the owner's between runs.
    RunPacer pacer_;
    std::uint64_t applied_ = 0;
    bool undrawn_ = false;
    bool unpublished_ = false;
    Clock::time_point nextFrame_{};
    std::vector<Command> taking_;
};

}  // namespace brindle
