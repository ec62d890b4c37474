/*
 * A run's thread publishes pictures here while the test's thread reads them back, so one mutex
 * guards both the kept picture and its count.
 */
#pragma once

#include <mutex>

#include "session/run_engine.h"

namespace brindle::test {

// A frame without a screen: keeps a copy of every picture published and
// counts them.
class RecordingFrames final : public FrameSink {
public:
    // Leaves the count alone, so Count() tells publishes only.
    void Create(int width, int height, ColorValue fill) override {
        std::lock_guard<std::mutex> guard(mutex_);
        last_.Create(width, height, fill);
    }
    void Publish(const OffscreenSurface& surface) override {
        std::lock_guard<std::mutex> guard(mutex_);
        last_ = surface;
        ++count_;
    }
    void CopyTo(OffscreenSurface& surface) const override {
        std::lock_guard<std::mutex> guard(mutex_);
        surface = last_;
    }
    int Count() {
        std::lock_guard<std::mutex> guard(mutex_);
        return count_;
    }
    // Returned by value: the copy is complete before the guard unlocks, so later publishes can't
    // alter it.
    OffscreenSurface Last() {
        std::lock_guard<std::mutex> guard(mutex_);
        return last_;
    }

private:
    // Mutable because CopyTo() is const yet must lock.
    mutable std::mutex mutex_;
    OffscreenSurface last_;
    int count_ = 0;
};

}  // namespace brindle::test
