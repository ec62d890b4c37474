// The run engine lands where stepping every generation lands: the line and
// its flipped twin, on every edge, with the flip made before, inside or
// after a jump, for runs that come back within it and runs that do not.
#include "core/line_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/first_row.h"
#include "core/period_search.h"

namespace brindle {
namespace {

BitRing Ring(int width, Edges edges, const FirstRow& first) {
    BitRing ring(width, edges);
    ring.SetCells(FirstRowCells(first, width));
    return ring;
}

// The line and its twin, stepped one generation at a time. A far
// generation on a ring is reached through the first state seen twice,
// found in a table of every state: another way than the engine's.
struct PlainRun {
    BitRing line;
    std::optional<BitRing> twin;
    std::optional<LineFlip> flip;
    int rule;
    std::int64_t generation = 0;

    void FlipWhenDue() {
        if (!flip || flip->generation != generation) return;
        twin = line;
        for (const int column : flip->columns) twin->SetCell(column, !twin->Cell(column));
    }
    void Step() {
        line.Step(rule);
        if (twin) twin->Step(rule);
        ++generation;
        FlipWhenDue();
    }
    void StepTo(std::int64_t target) {
        std::map<std::pair<std::vector<std::uint64_t>, std::vector<std::uint64_t>>, std::int64_t> seen;
        const bool far = target - generation > 100'000;
        while (generation < target) {
            Step();
            if (!far || (flip && !twin)) continue;
            auto state = std::make_pair(line.Words(), twin ? twin->Words() : std::vector<std::uint64_t>{});
            const auto [at, fresh] = seen.emplace(std::move(state), generation);
            if (!fresh) generation += (target - generation) / (generation - at->second) * (generation - at->second);
        }
    }
};

// Counts the steps it is shown and checks each against a plain run.
struct CheckingObserver : RunObserver {
    Following following;
    PlainRun plain;
    std::int64_t seen = 0;

    CheckingObserver(Following how, PlainRun run) : following(how), plain(std::move(run)) {}
    Following Follows(std::int64_t) const override { return following; }
    void Stepped(const LineEngine& engine) override {
        ASSERT_GT(engine.Generation(), plain.generation);
        if (following == Following::Every) {
            ASSERT_EQ(engine.Generation(), plain.generation + 1);
        }
        plain.StepTo(engine.Generation());
        ASSERT_EQ(engine.Line().Words(), plain.line.Words());
        ASSERT_EQ(engine.Twin() != nullptr, plain.twin.has_value());
        if (plain.twin) {
            ASSERT_EQ(engine.Twin()->Words(), plain.twin->Words());
        }
        ++seen;
    }
};

// Every edge x a flip before, inside and after the jump (or none) x a run
// that comes back within the jump (rule 110 from one cell on 12 cells) and
// one that does not (rule 30 from a random row of 130), near and far, with
// no observer and with each kind of following.
TEST(LineEngineTest, StepsOnAsEveryGenerationSteppedDoes) {
    using Following = RunObserver::Following;
    struct Run {
        const char* name;
        int width;
        int rule;
        FirstRow first;
    };
    const Run runs[] = {{"repeating", 12, 110, FirstRow{}},
                        {"not repeating", 130, 30, FirstRow{FirstRow::Mode::Random, 50, 7, ""}}};
    constexpr std::int64_t Start = 100;
    struct Jump {
        std::int64_t steps;
        std::optional<std::int64_t> flipAt;
    };
    const std::int64_t near = 5432, far = std::int64_t{1} << 40;
    const Jump jumps[] = {
        {near, std::nullopt},      {near, 40},          {near, Start}, {near, Start + 3000}, {near, Start + near},
        {near, Start + near + 10}, {far, std::nullopt}, {far, 40},     {far, Start + 3000},  {far, Start + 1'000'000}};
    for (const Edges edges : AllEdges)
        for (const Run& run : runs)
            for (const Jump& jump : jumps)
                for (const std::optional<Following> following :
                     {std::optional<Following>{}, std::optional(Following::None), std::optional(Following::Steps),
                      std::optional(Following::Every)}) {
                    const bool repeats = edges != Edges::Open && run.width < 64;
                    if (jump.steps == far && (!repeats || following == Following::Every)) continue;
                    SCOPED_TRACE(std::string(EdgesName(edges)) + " " + run.name + " steps " +
                                 std::to_string(jump.steps) + " flip at " +
                                 (jump.flipAt ? std::to_string(*jump.flipAt) : "none") + " following " +
                                 (following ? std::to_string(static_cast<int>(*following)) : "no observer"));
                    const BitRing first = Ring(run.width, edges, run.first);
                    std::optional<LineFlip> flip;
                    if (jump.flipAt) flip = LineFlip{{0, run.width / 2}, *jump.flipAt};
                    LineEngine engine(first, run.rule);
                    PlainRun plain{first, std::nullopt, flip, run.rule};
                    if (flip) {
                        engine.SetFlip(*flip);
                        plain.FlipWhenDue();
                    }
                    for (std::int64_t g = 0; g < Start; ++g) engine.Step();
                    plain.StepTo(Start);
                    std::optional<CheckingObserver> observer;
                    if (following) observer.emplace(*following, plain);
                    std::int64_t told = 0;
                    const std::int64_t done = engine.StepOn(
                        jump.steps, {}, [&](std::int64_t d) { told = d; }, observer ? &*observer : nullptr);
                    EXPECT_EQ(done, jump.steps);
                    EXPECT_EQ(told, jump.steps);
                    // Ten more steps: a flip after the jump is made by them.
                    for (int k = 0; k < 10; ++k) engine.Step();
                    plain.StepTo(Start + jump.steps + 10);
                    ASSERT_EQ(engine.Generation(), plain.generation);
                    ASSERT_EQ(engine.Line().Words(), plain.line.Words());
                    ASSERT_EQ(engine.Twin() != nullptr, plain.twin.has_value());
                    if (plain.twin) {
                        ASSERT_EQ(engine.Twin()->Words(), plain.twin->Words());
                    }
                    if (following == Following::Every) {
                        EXPECT_EQ(observer->seen, jump.steps);
                    }
                    if (following == Following::None) {
                        EXPECT_EQ(observer->seen, 0);
                    }
                }
}

// A stop asked for is seen within a block of steps, and the engine is at
// the generation it says it reached.
TEST(LineEngineTest, AStopEndsTheStepsAtTheGenerationReached) {
    BitRing first = Ring(130, Edges::Open, FirstRow{});
    LineEngine engine(first, 30);
    std::stop_source source;
    const std::int64_t done = engine.StepOn(std::int64_t{1} << 40, source.get_token(), [&](std::int64_t d) {
        if (d >= 3 * LineEngine::Block) source.request_stop();
    });
    EXPECT_EQ(done, 3 * LineEngine::Block);
    EXPECT_EQ(engine.Generation(), done);
    BitRing plain = first;
    for (std::int64_t k = 0; k < done; ++k) plain.Step(30);
    EXPECT_EQ(engine.Line().Words(), plain.Words());
}

// Rule 110 from one cell on the start-up ring of 372 cells repeats every
// 744 generations from generation 6801 on: the search finds that period
// (Brent's is the least), and a step to 2^40 lands where 6801 + r do.
TEST(LineEngineTest, FindsTheLeastPeriodAndCrossesThemAll) {
    BitRing ring = Ring(372, Edges::Ring, {});
    PeriodSearch search;
    search.Begin(ring.Words());
    std::int64_t generation = 0;
    while (!search.See((ring.Step(110), ring.Words())) && generation < 100000) ++generation;
    ASSERT_TRUE(search.Found());
    EXPECT_EQ(*search.Found(), 744);

    LineEngine far(Ring(372, Edges::Ring, {}), 110);
    far.StepOn(std::int64_t{1} << 40);
    BitRing near = Ring(372, Edges::Ring, {});
    const std::int64_t r = ((std::int64_t{1} << 40) - 6801) % 744;
    for (std::int64_t k = 0; k < 6801 + r; ++k) near.Step(110);
    EXPECT_EQ(far.Line().Words(), near.Words());
}

// A row and its twin repeat together only once both have: the pair's
// period is a common multiple of each one's.
TEST(LineEngineTest, APairRepeatsWhenBothRowsDo) {
    BitRing row = Ring(12, Edges::Ring, {});
    BitRing twin = row;
    twin.SetCell(0, !twin.Cell(0));
    PeriodSearch alone, pair;
    alone.Begin(row.Words());
    pair.Begin(row.Words(), twin.Words());
    for (int k = 0; k < 10000 && !pair.Found(); ++k) {
        row.Step(30);
        twin.Step(30);
        alone.See(row.Words());
        pair.See(row.Words(), twin.Words());
    }
    ASSERT_TRUE(alone.Found() && pair.Found());
    EXPECT_EQ(*pair.Found() % *alone.Found(), 0);
}

}  // namespace
}  // namespace brindle
