#pragma once

#include <cstdint>
#include <vector>

#include "core/basin_field.h"
#include "core/state_space.h"

namespace brindle {

// Every kind of basin of a field, unsorted, and with `shapes` the shape of
// each, shapes[k] that of kinds[k].
struct ChainedKinds {
    std::vector<BasinKind> kinds;
    std::vector<BasinShape> shapes;
};

// The field through chains: a row class is stepped on the fly, never
// stored. A first pass marks, a bit a class, the classes some class steps
// to and those two or more step to (the joins); the Gardens of Eden start
// a chain each and every join one more, each followed until the next join
// and marked as it goes, so that every class is followed once; the chains
// between joins settle a join's tree when every chain into it is in, a
// record a join; the joins left are on the cycles, and the classes never
// marked on cycles without trees, found by following them. Width and
// edges as BasinFieldRefusal allows; `threads` as ThreadsFor takes it.
ChainedKinds ComputeChainedKinds(int rule, int width, Edges edges, bool shapes, const BasinFieldProgress& progress,
                                 int threads);

// The most memory ComputeChainedKinds takes, whatever the rule, with or
// without shapes.
std::uint64_t ChainedKindsBytes(int width, Edges edges, bool shapes);

// Sorts kinds, and shapes beside them when there are any, in ListedBefore's
// order.
void SortKinds(std::vector<BasinKind>& kinds, std::vector<BasinShape>& shapes);

}  // namespace brindle
