#pragma once

#include <cstdint>

namespace brindle {

// Receives progress reports from a reset, a step and a redraw. The window's
// progress bar is one; benchmarks and the headless catalogue use NullProgress.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void SetRange(std::int32_t low, std::int32_t high) = 0;
    virtual void SetPosition(std::int32_t position) = 0;
};

class NullProgress final : public ProgressSink {
public:
    void SetRange(std::int32_t, std::int32_t) override {}
    void SetPosition(std::int32_t) override {}
};

}  // namespace brindle
