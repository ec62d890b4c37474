#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/edges.h"
#include "core/first_row.h"

namespace brindle {

// The run a picture shows, as a recipe would give it: the first row its
// generation 0 was seeded from (with the seed that drew it), the rule and
// edges of its steps (those of its first), and the first generation whose
// row it does not explain (a paint, a rule or edges other than its first
// step's, a resize), if any.
class RunOrigin {
public:
    // Generation 0 of a run from `row`, no step yet.
    void Start(FirstRow row) {
        firstRow_ = std::move(row);
        rule_ = -1;
        unexplainedFrom_.reset();
    }
    // A run whose steps are known already: the catalogue's, grown from the
    // single cell under `rule` on the ring.
    void StartStepped(int rule) {
        Start(FirstRow{});
        rule_ = rule;
        edges_ = Edges::Ring;
    }
    // Rows from generation `from` on are not the run's own.
    void Unexplained(std::int64_t from) { unexplainedFrom_ = std::min(unexplainedFrom_.value_or(from), from); }
    // A step to generation `reached` under `rule` and `edges`: the run's own
    // when its first step or one like it. Rows a step back left past it
    // are stepped anew.
    void Stepped(int rule, Edges edges, std::int64_t reached) {
        if (unexplainedFrom_ && *unexplainedFrom_ >= reached) unexplainedFrom_.reset();
        if (reached == 1) {
            rule_ = rule;
            edges_ = edges;
        } else if (rule != rule_ || edges != edges_) {
            Unexplained(reached);
        }
    }
    // Whether generation `generation`'s row is the run's own, and a step
    // under `rule` and `edges` would still be one of its steps.
    bool Explains(std::int64_t generation, int rule, Edges edges) const {
        return (!unexplainedFrom_ || generation < *unexplainedFrom_) && rule == rule_ && edges == edges_;
    }

    const FirstRow& FirstRowOf() const { return firstRow_; }
    // The rule and edges of the steps; none (-1) before the first.
    int Rule() const { return rule_; }
    Edges EdgesKind() const { return edges_; }

private:
    FirstRow firstRow_;
    int rule_ = -1;
    Edges edges_ = Edges::Ring;
    std::optional<std::int64_t> unexplainedFrom_;
};

}  // namespace brindle
