#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace brindle {

// The one background thread that resets or steps the automaton. Owned and
// called by the window's thread only; the body runs on the worker.
class RunController {
public:
    RunController() = default;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;
    ~RunController() { Join(); }

    // Unless a run is active, starts a thread that runs work, then marks
    // the run inactive, and returns true. A thread that has finished is
    // joined here first. When no thread can be started, nothing runs and the
    // result is false. Everything work did happens before Active() is
    // false.
    bool Start(std::function<void()> work);
    bool Active() const { return active_.load(); }
    // Waits for the current thread, if any, to end. The caller has first told
    // a continuous run to stop.
    void Join();

    // Starts the thread that runs body; tests replace it to see a start fail
    // (by throwing std::system_error, as std::thread does).
    std::function<std::thread(std::function<void()> body)> startThread = [](std::function<void()> body) {
        return std::thread(std::move(body));
    };

private:
    std::thread thread_;
    std::atomic<bool> active_{false};
};

}  // namespace brindle
