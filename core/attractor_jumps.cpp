/*
 * Counts where single-cell flips of a basin kind's cycle lead. The constructor computes the state
 * space and its kinds once; From then walks one cycle along the successor table, looks up the
 * basin of each flipped row and tallies its kind in flips_, the scratch counts that its calls
 * share.
 */
#include "core/attractor_jumps.h"

#include <algorithm>
#include <utility>

#include "core/available_memory.h"

namespace brindle {

AttractorJumps::AttractorJumps(int rule, int width, Edges edges, const StateSpaceProgress& progress)
    : space_(ComputeStateSpace(rule, width, edges, progress)),
      kinds_(KindsOfBasins(space_)),
      flips_(kinds_.field.kinds.size(), 0) {}

std::uint64_t AttractorJumps::FlipsOf(std::size_t from) const {
    return kinds_.field.kinds[from].basin.period * static_cast<std::uint64_t>(space_.width);
}

std::vector<Jump> AttractorJumps::From(std::size_t from, const StateSpaceProgress& progress) {
    const Basin& basin = kinds_.field.kinds[from].basin;
    // The attractor's least row is a row of one of the kind's cycles.
    auto on = static_cast<std::uint32_t>(basin.attractor);
    std::vector<std::uint32_t> met;
    for (std::uint64_t i = 0; i < basin.period; ++i) {
        for (int x = 0; x < space_.width; ++x) {
            const std::uint32_t kind = kinds_.kindOfBasin[space_.basin[on ^ (std::uint32_t{1} << x)]];
            // A count leaves 0 only at the first flip into its kind, so met gets each kind once
            // without a search.
            if (flips_[kind]++ == 0) met.push_back(kind);
        }
        on = space_.successor[on];
        if (progress && (i + 1) % 65536 == 0) progress(i + 1, basin.period);
    }
    std::sort(met.begin(), met.end());
    std::vector<Jump> jumps;
    jumps.reserve(met.size());
    // Exchanging with 0 clears just the counts this call touched; a count left over would hide its
    // kind from the next call's met.
    for (const std::uint32_t kind : met) jumps.push_back({kind, std::exchange(flips_[kind], 0)});
    return jumps;
}

std::uint64_t AttractorJumpsBytes(int width, Edges edges) {
    const std::uint64_t kinds = RowClassCount(width, edges);
    return StateSpaceKindsBytes(width, edges) + InWholePages(kinds * sizeof(std::uint64_t)) +
           2 * InWholePages(kinds * sizeof(Jump));
}

}  // namespace brindle
