// The basin field's speed: every rule at 24 cells within a second, the
// slowest kinds of rule at 28 within ten, beside a plain loop that steps
// each row on its own with the bit ring; the statistics and the jumps of
// the slowest kinds at 24 cells within five; rule 30 on a ring of 32
// cells, the field and its statistics, within 15 s and 1.5 GB resident
// each, on every core this process may run on. Prints each figure beside
// its target; exits 1 when one is missed.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/attractor_jumps.h"
#include "core/basin_field.h"
#include "core/bit_ring.h"
#include "core/parallel_chunks.h"
#include "core/state_space.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Work>
double Seconds(Work work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each row made, stepped and read back alone: the plain engine's cost of
// merely visiting every row once.
double PlainLoop(int rule, int width) {
    std::uint64_t sum = 0;
    const double seconds = Seconds([&] {
        brindle::BitRing ring(width);
        const std::uint64_t rows = std::uint64_t{1} << width;
        for (std::uint64_t row = 0; row < rows; ++row) {
            ring.SetWords({row});
            ring.Step(rule);
            sum += ring.Words()[0];
        }
    });
    std::printf("  (plain loop's checksum %llu)\n", static_cast<unsigned long long>(sum % 1000));
    return seconds;
}

bool Report(const char* what, double seconds, double target) {
    const bool met = seconds <= target;
    std::printf("%s %.2f s (target <= %.0f s) %s\n", what, seconds, target, met ? "met" : "MISSED");
    return met;
}

// The work's time and its peak resident, in a child process of its own so
// that the peak is the work's alone; nothing when the child fails.
template <class Work>
bool InChild(Work work, double& seconds, double& peakBytes) {
    std::fflush(stdout);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
    return true;
}

// Rule 30 on a ring of 32 cells: time and peak resident beside the targets.
bool ThirtyTwoCells(const char* what, bool stats) {
    double seconds = 0, peak = 0;
    const bool ran = InChild(
        [&] {
            if (stats)
                brindle::ComputeBasinStats(30, 32, brindle::Edges::Ring);
            else
                brindle::ComputeBasinField(30, 32, brindle::Edges::Ring);
        },
        seconds, peak);
    if (!ran) {
        std::printf("%s: did not finish, MISSED\n", what);
        return false;
    }
    const bool fast = seconds <= 15, small = peak <= 1.5e9;
    std::printf("%s: %.2f s (target <= 15 s) %s, peak resident %.2f GB (target <= 1.5 GB) %s\n", what, seconds,
                fast ? "MET" : "MISSED", peak / 1e9, small ? "MET" : "MISSED");
    return fast && small;
}

}  // namespace

int main() {
    bool met = true;
    std::printf("threads: %d\n", brindle::ThreadsFor(0));
    met = ThirtyTwoCells("basin field, rule 30, ring of 32 cells", false) && met;
    met = ThirtyTwoCells("basin statistics, rule 30, ring of 32 cells", true) && met;
    double slowest = 0;
    int slowestRule = 0;
    for (int rule = 0; rule < 256; ++rule) {
        const double seconds = Seconds([&] { brindle::ComputeBasinField(rule, 24, brindle::Edges::Ring); });
        if (seconds > slowest) slowest = seconds, slowestRule = rule;
    }
    std::printf("every rule, ring of 24 cells: slowest rule %d\n", slowestRule);
    met = Report("basin field, slowest rule at 24 cells:", slowest, 1) && met;
    const double plain24 = PlainLoop(30, 24);
    std::printf("plain loop over the 2^24 rows, rule 30: %.2f s\n", plain24);
    // At 28 cells: those slowest at 24 (shifts and the identity, whose
    // every class is a basin) and the chaotic and complex rules.
    double slowest28 = 0;
    for (const int rule : {30, 45, 110, 54, 170, 240, 204, 15}) {
        const double seconds = Seconds([&] { brindle::ComputeBasinField(rule, 28, brindle::Edges::Ring); });
        std::printf("  rule %d at 28 cells: %.2f s\n", rule, seconds);
        slowest28 = std::max(slowest28, seconds);
    }
    met = Report("basin field, slowest rule at 28 cells:", slowest28, 10) && met;
    std::printf("plain loop over the 2^28 rows, rule 30: %.2f s\n", PlainLoop(30, 28));
    for (const brindle::Edges edges : {brindle::Edges::Dead, brindle::Edges::Mirror})
        std::printf("rule 30 at 24 cells, %s edges (no rotations to share): %.2f s\n",
                    std::string(brindle::EdgesName(edges)).c_str(),
                    Seconds([&] { brindle::ComputeBasinField(30, 24, edges); }));
    // The statistics and the jumps step and settle every row, the ring's
    // rotations unshared: the chaotic and complex rules, the identity.
    double slowestStats = 0;
    for (const int rule : {30, 45, 110, 54, 204}) {
        const double stats = Seconds([&] { brindle::ComputeBasinStats(rule, 24, brindle::Edges::Ring); });
        const double jumps = Seconds([&] {
            brindle::AttractorJumps graph(rule, 24, brindle::Edges::Ring);
            for (std::size_t from = 0; from < graph.Field().kinds.size(); ++from) graph.From(from);
        });
        std::printf("  rule %d at 24 cells: statistics %.2f s, jumps %.2f s\n", rule, stats, jumps);
        slowestStats = std::max({slowestStats, stats, jumps});
    }
    met = Report("basin statistics or jumps, slowest rule at 24 cells:", slowestStats, 5) && met;
    return met ? 0 : 1;
}
