#include "session/run_engine.h"

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

namespace brindle {

namespace {
// Runs ask for a little more than normal priority; the system may refuse.
void RaisePriority() { (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -1); }
}  // namespace

bool RunEngine::Start(Session& session, RunKind kind, std::int64_t target) {
    if (Active()) return false;
    Join();
    session_ = &session;
    active_.store(true);
    try {
        worker_ = startThread([this, kind, target](std::stop_token stop) { Work(std::move(stop), kind, target); });
    } catch (const std::system_error&) {
        active_.store(false);
        return false;
    }
    return true;
}

void RunEngine::Post(Command command) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        queue_.push_back(std::move(command));
        queued_.store(true);
    }
    ++posted_;
    commandPosted_.notify_all();
}

void RunEngine::RequestStop() {
    if (!worker_.joinable()) return;
    worker_.request_stop();
}

void RunEngine::Stop() {
    RequestStop();
    Join();
}

void RunEngine::Join() {
    if (!worker_.joinable()) return;
    worker_.join();
    worker_ = std::jthread();
    ApplyCommands();
}

// A display frame of a full-speed run measures a few thousand generations:
// room for them is made here, not by the run.
RunEngine::RunEngine(FrameSink& frames, LatestRunUpdates& updates) : frames_(frames), updates_(updates) {
    published_.points.reserve(MeasureTrack::PointsAFrame);
    published_.folds.reserve(MeasureTrack::FoldsAFrame);
}

std::optional<RunReport> RunEngine::TakeReport() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!std::exchange(fresh_, false)) return std::nullopt;
    // Room beyond a frame's (a jump's millions of points, frames a late
    // owner did not take) goes with them, and a frame's is made again
    // here, on the owner's thread.
    if (published_.points.capacity() > MeasureTrack::PointsAFrame ||
        published_.folds.capacity() > MeasureTrack::FoldsAFrame) {
        RunReport taken = std::move(published_);
        published_.points = {};
        published_.points.reserve(MeasureTrack::PointsAFrame);
        published_.folds = {};
        published_.folds.reserve(MeasureTrack::FoldsAFrame);
        return taken;
    }
    // The points go out in their own buffer and the report fills the room
    // given back, or room made here, on the owner's thread.
    std::vector<MeasurePoint> points = std::exchange(published_.points, std::move(spare_));
    spare_ = {};
    RunReport taken = published_;
    taken.points = std::move(points);
    published_.folds.clear();
    if (published_.points.capacity() < MeasureTrack::PointsAFrame)
        published_.points.reserve(MeasureTrack::PointsAFrame);
    return taken;
}

void RunEngine::GiveBackPoints(std::vector<MeasurePoint> points) {
    if (points.capacity() < MeasureTrack::PointsAFrame || points.capacity() > MeasureTrack::PointsAFrame) return;
    points.clear();
    std::lock_guard<std::mutex> guard(mutex_);
    if (spare_.capacity() == 0) spare_ = std::move(points);
}

void RunEngine::Work(std::stop_token stop, RunKind kind, std::int64_t target) {
    RaisePriority();
    Session& session = *session_;
    nextFrame_ = Clock::now();
    switch (kind) {
        case RunKind::Reset:
            ApplyCommands();
            session.Reset(updates_);
            updates_.SetStepReadout(0);
            break;
        case RunKind::Step:
            ApplyCommands();
            if (session.MakeDeferredOutside(false, stop, updates_)) session.Step(updates_);
            updates_.SetStepReadout(session.automaton().generation);
            break;
        case RunKind::Continuous:
            RunContinuously(stop);
            break;
        case RunKind::Browse:
            ApplyCommands();
            session.Browse(updates_);
            updates_.SetStepReadout(session.automaton().generation);
            break;
        case RunKind::GoTo:
        case RunKind::Replay:
            ApplyCommands();
            if (kind == RunKind::Replay) session.Reset(updates_);
            session.GoTo(target, stop, updates_);
            updates_.SetStepReadout(session.automaton().generation);
            break;
    }
    ApplyCommands();
    PublishNow();
    active_.store(false);
}

void RunEngine::RunContinuously(const std::stop_token& stop) {
    Session& session = *session_;
    pacer_.Begin(Clock::now());
    while (!stop.stop_requested()) {
        ApplyCommands();
        // One look at the clock a step, or a batch of steps at full speed.
        const Clock::time_point now = Clock::now();
        const Clock::time_point due = pacer_.NextStep(now, session.speed());
        if (now < due) {
            WaitUntil(stop, unpublished_ ? std::min(due, nextFrame_) : due);
            PublishIfDue(Clock::now());
            continue;
        }
        const int batch = session.speed() == 0 ? FullSpeedBatch : 1;
        int steps = 0;
        do {
            if (!session.MakeDeferredOutside(false, stop, updates_)) return;
            session.Advance(updates_);
            pacer_.Stepped();
        } while (++steps < batch && !queued_.load(std::memory_order_relaxed) && !stop.stop_requested());
        updates_.SetStepReadout(session.automaton().generation);
        updates_.SetPosition(0);
        undrawn_ = true;
        unpublished_ = true;
        PublishIfDue(now);
    }
}

void RunEngine::ApplyCommands() {
    if (!queued_.load()) return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        taking_.swap(queue_);
        queued_.store(false);
    }
    for (Command& command : taking_) {
        command(*session_, updates_);
        ++applied_;
    }
    taking_.clear();
    unpublished_ = true;
}

void RunEngine::WaitUntil(const std::stop_token& stop, Clock::time_point until) {
    std::unique_lock<std::mutex> guard(mutex_);
    commandPosted_.wait_until(guard, stop, until, [this] { return !queue_.empty(); });
}

void RunEngine::PublishIfDue(Clock::time_point now) {
    if (unpublished_ && now >= nextFrame_) PublishNow();
}

void RunEngine::PublishNow() {
    Session& session = *session_;
    if (undrawn_) session.picture().Redraw(updates_);
    updates_.SetPosition(0);
    undrawn_ = false;
    unpublished_ = false;
    if (session.picture().TakeRedrawn()) frames_.Publish(session.view().Surface());
    {
        // The report is kept and filled in place, its points after those
        // nobody has taken yet, so that publishing allocates nothing once
        // its buffers have grown; the taker copies it out.
        std::lock_guard<std::mutex> guard(mutex_);
        published_.fields = session.Fields();
        published_.pointerReadout = session.pointerReadout();
        session.TakePointsInto(published_.points);
        session.TakeFoldsInto(published_.folds);
        published_.findings = session.Findings(false);
        published_.commandsApplied = applied_;
        fresh_ = true;
    }
    nextFrame_ = Clock::now() + DisplayFrame;
}

}  // namespace brindle
