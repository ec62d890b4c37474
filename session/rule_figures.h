#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/edges.h"
#include "core/measures.h"

namespace brindle {

// What the rule atlas sorts by and shows of each rule, measured on a
// reference thumbnail of its own (FigureCells wide, FigureGenerations
// rows), so that the order does not depend on the atlas's size. Its width
// is not a power of two: on such a ring the additive rules (90, 150, 60
// ...) die out from any row, and would sort with rule 0. The last
// generation's density and entropy, the damage (the columns in which the
// last generation differs from the run with the first row's middle cell
// flipped), the cycle within CycleLimit generations (none with open
// edges), over its generations each column's average cell entropy and
// mutual information at distance 1 (core/time_series.h), and the rule's
// Derrida coefficient on a ring as wide: the mean cells one flipped cell
// changes in a step, over DerridaSamples random rows drawn from seed 0.
struct RuleFigures {
    double density = 0;
    double entropy = 0;
    int damage = 0;
    std::optional<Cycle> cycle;
    double cellEntropy = 0;
    double mutualInformation = 0;
    double derridaSlope = 0;
};

inline constexpr int FigureCells = 63;
inline constexpr int FigureGenerations = 64;
inline constexpr std::int64_t CycleLimit = 1024;
inline constexpr std::int64_t DerridaSamples = 256;

// The figures of rule from a first row FigureCells wide.
RuleFigures MeasureRuleFigures(int rule, const std::vector<std::uint8_t>& firstRow, Edges edges);

enum class AtlasOrder { Number, Density, Entropy, Damage, Period, CellEntropy, MutualInformation, DerridaSlope };
inline constexpr std::array<AtlasOrder, 8> AllAtlasOrders{
    AtlasOrder::Number, AtlasOrder::Density,     AtlasOrder::Entropy,           AtlasOrder::Damage,
    AtlasOrder::Period, AtlasOrder::CellEntropy, AtlasOrder::MutualInformation, AtlasOrder::DerridaSlope};
// "number", "final density", "entropy", "damage", "period", "cell entropy",
// "mutual information", "Derrida slope".
std::string AtlasOrderName(AtlasOrder order);

// The rules in the order's ascending figures, ties by number; rules
// without a cycle within the limit come after those with one.
std::vector<int> SortedRules(std::vector<int> rules, const std::array<RuleFigures, 256>& figures, AtlasOrder order);

// "final density 0.42, entropy 2.31 bits, damage 12 cells, period 14 from
// generation 3" (or "no period within 1024 generations"), then "; cell
// entropy 0.83, mutual information 0.12 bits; Derrida slope 1.98".
std::string FiguresText(const RuleFigures& figures);

}  // namespace brindle
