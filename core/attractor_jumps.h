#pragma once

#include <cstdint>
#include <vector>

#include "core/state_space.h"

namespace brindle {

// So many of one kind's flips drain into a basin of kind `to`.
struct Jump {
    std::uint32_t to = 0;
    std::uint64_t flips = 0;
};

// Where the attractors of a basin field go when one cell is flipped: for
// each kind of basin, every row of one of its cycles (on the ring the
// others are its rotations, and their flips go to the same kinds) with
// each of its cells flipped in turn, and the kind of basin each flipped
// row drains into.
class AttractorJumps {
public:
    // The state space and its kinds, as ComputeStateSpace and KindsOfBasins
    // make them. Width and edges as StateSpaceRefusal allows.
    AttractorJumps(int rule, int width, Edges edges, const StateSpaceProgress& progress = {});

    // The kinds, in the field's order, which the jumps' kinds index.
    const BasinField& Field() const { return kinds_.field; }
    // The flips of kind `from`'s cycle: its period times the width.
    std::uint64_t FlipsOf(std::size_t from) const;
    // The kinds they drain into, in the field's order, with how many go to
    // each; every flip goes somewhere, so the flips add up to FlipsOf.
    // `progress` is told the cycle's rows done of its period.
    std::vector<Jump> From(std::size_t from, const StateSpaceProgress& progress = {});

private:
    StateSpace space_;
    StateSpaceKinds kinds_;
    std::vector<std::uint64_t> flips_;  // a count a kind, kept at 0 between calls
};

// The most memory AttractorJumps takes, whatever the rule: the state
// space's and its kinds', and a count and a jump a kind.
std::uint64_t AttractorJumpsBytes(int width, Edges edges);

}  // namespace brindle
