#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/bit_ring.h"

namespace brindle {

// The cells of a run's row that its flipped twin has the other way, and the
// generation at which the twin begins so.
struct LineFlip {
    std::vector<int> columns;
    std::int64_t generation = 0;
};

class LineEngine;

// Follows a run as a LineEngine steps it on.
class RunObserver {
public:
    enum class Following {
        None,   // nothing: the engine steps as it likes
        Steps,  // every generation stepped, whole periods crossed unseen
        Every,  // every generation, none crossed
    };
    virtual ~RunObserver() = default;
    // How the generations after `generation` are to be followed; asked
    // again every block of steps, so an answer holds for some thousand.
    virtual Following Follows(std::int64_t generation) const = 0;
    // After each step it follows, the engine at its new generation.
    virtual void Stepped(const LineEngine& engine) = 0;
};

// One run of an elementary rule, and everything that steps it far: a line
// (a ring, fixed or mirror edges, or the unbounded line), its flipped twin
// once the flip is made, and StepOn, which crosses whole periods of the
// pair once both repeat. How it steps is its own affair; the front ends
// (the window's session, brindle-render, brindle-measure, the Python
// module) give it a line and read the line it lands on.
class LineEngine {
public:
    // Steps are told of every so many generations: a narrow step takes a
    // few nanoseconds.
    static constexpr std::int64_t Block = 1024;

    LineEngine(BitRing line, int rule, std::int64_t generation = 0);

    // The twin from now on, stepped beside the line (a twin kept from an
    // earlier run of the same line).
    void SetTwin(BitRing twin);
    // The twin begins at the flip's generation as the line with the flip's
    // columns the other way: now if the run is there, or when a step
    // reaches it. A flip of a generation passed is never made.
    void SetFlip(LineFlip flip);
    // Open edges: only the cells that can reach the row within `steps`
    // are made as the line steps, the rest when a later step needs them
    // (BitRing::DeferOutside); the twin's too.
    void DeferOutside(std::int64_t steps);

    const BitRing& Line() const { return line_; }
    // Null until the flip is made.
    const BitRing* Twin() const { return twin_ ? &*twin_ : nullptr; }
    BitRing TakeLine() { return std::move(line_); }
    std::optional<BitRing> TakeTwin() { return std::move(twin_); }
    std::int64_t Generation() const { return generation_; }
    int Rule() const { return rule_; }
    // The columns in which the line and its twin differ: 0 before the flip.
    int Difference() const;

    // One generation on: the line, the twin, the flip when due.
    void Step();
    // `generations` on, exactly, or fewer when `stop` is asked for; the
    // steps taken. Told of: `progress` with the steps taken, every Block
    // and at the end (none for none); `observer` as it asks. Once the flip is made (or
    // with none), on any edges but open, whole periods of the line and
    // its twin together are crossed at once. Open edges, while the observer
    // follows none of the generations, step far by the memoising line when
    // it is the better way (see FarStepChoice), landing on the line the
    // packed steps would make; `progress` then hears now and then of the
    // steps taken before the jump.
    std::int64_t StepOn(std::int64_t generations, const std::stop_token& stop = {},
                        const std::function<void(std::int64_t done)>& progress = {}, RunObserver* observer = nullptr);

private:
    bool FlipPending() const { return flip_.has_value(); }
    // Open edges: up to `steps` generations far by the memo (StepFarByMemo)
    // when it is the better way; the steps made.
    std::int64_t JumpOpen(std::int64_t steps, const std::stop_token& stop, const std::function<void()>& working);
    void FlipWhenDue();

    BitRing line_;
    std::optional<BitRing> twin_;
    std::optional<LineFlip> flip_;
    int rule_;
    std::int64_t generation_;
};

}  // namespace brindle
