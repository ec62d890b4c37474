#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace brindle {

// The rules equivalent to a rule. Mirror swaps the left and right
// neighbours; complement swaps live and dead in the inputs and the output.
// Each is its own inverse, and together they make the rule's class, whose
// smallest number represents it (88 classes in all).
// Any integer as a rule: its low eight bits (300 gives rule 44, -1 rule 255).
constexpr int WrappedRule(int rule) { return (rule % 256 + 256) % 256; }

// The rule eight flags make: flag k on adds 2^k.
constexpr int RuleFromFlags(const std::array<std::int32_t, 8>& flags) {
    int rule = 0;
    for (int k = 0; k < 8; ++k) rule |= (flags[k] != 0) << k;
    return rule;
}

// The flags of a rule (0..255): flag k is bit k.
constexpr std::array<std::int32_t, 8> FlagsOfRule(int rule) {
    std::array<std::int32_t, 8> flags{};
    for (int k = 0; k < 8; ++k) flags[k] = (rule >> k) & 1;
    return flags;
}

constexpr int MirrorRule(int rule) {
    int mirrored = 0;
    for (int pattern = 0; pattern < 8; ++pattern) {
        const int swapped = (pattern & 2) | ((pattern & 1) << 2) | ((pattern & 4) >> 2);
        if ((rule >> pattern) & 1) mirrored |= 1 << swapped;
    }
    return mirrored;
}

constexpr int ComplementRule(int rule) {
    int complemented = 0;
    for (int pattern = 0; pattern < 8; ++pattern) {
        if (((rule >> (7 - pattern)) & 1) == 0) complemented |= 1 << pattern;
    }
    return complemented;
}

constexpr int MirrorComplementRule(int rule) { return MirrorRule(ComplementRule(rule)); }

// Langton's lambda: the share of the eight neighbourhoods to which the rule
// (0..255) gives a live cell, popcount(rule) / 8.
constexpr double LangtonLambda(int rule) { return std::popcount(static_cast<unsigned>(rule & 255)) / 8.0; }

constexpr int ClassRepresentative(int rule) {
    int smallest = rule;
    for (int other : {MirrorRule(rule), ComplementRule(rule), MirrorComplementRule(rule)})
        smallest = other < smallest ? other : smallest;
    return smallest;
}

}  // namespace brindle
