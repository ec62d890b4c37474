/*
 * Steps packed lines of cells 64 at a time, with bitwise logic in place of a lookup per cell. The
 * rule is a template argument, so each of the 256 rules has its own loops, built once per
 * instruction set, and constexpr tables hold pointers to them by rule number. A call picks its
 * level's table, then the entry at the rule's low eight bits. The tables do not ask what the
 * processor supports, so a level must come from RunnableKernelLevels. A growing line takes its
 * first word through ApplyRule and the others through a kernel.
 */
#include "core/rule_kernels.h"

#include <array>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#define BRINDLE_X86_KERNELS 1
#endif

namespace brindle {

namespace {

// The rule as two functions of (centre, right), one for a dead left
// neighbour (its low four bits) and one for a live one (its high four):
// bit 2 * centre + right of F is the next state. Each of the sixteen is
// written in its fewest operations, so that a rule's kernel is a handful
// of them (rule 30: left ^ (centre | right)).
template <int F>
inline std::uint64_t OfTwo(std::uint64_t c, std::uint64_t r) {
    if constexpr (F == 0x0) return 0;
    if constexpr (F == 0x1) return ~(c | r);
    if constexpr (F == 0x2) return ~c & r;
    if constexpr (F == 0x3) return ~c;
    if constexpr (F == 0x4) return c & ~r;
    if constexpr (F == 0x5) return ~r;
    // For F = 6 bits 1 and 2 are on, the pairs (0, 1) and (1, 0): exclusive or.
    if constexpr (F == 0x6) return c ^ r;
    if constexpr (F == 0x7) return ~(c & r);
    if constexpr (F == 0x8) return c & r;
    if constexpr (F == 0x9) return ~(c ^ r);
    if constexpr (F == 0xA) return r;
    if constexpr (F == 0xB) return ~c | r;
    if constexpr (F == 0xC) return c;
    if constexpr (F == 0xD) return c | ~r;
    if constexpr (F == 0xE) return c | r;
    if constexpr (F == 0xF) return ~std::uint64_t{0};
}

template <int Rule>
inline std::uint64_t Next(std::uint64_t l, std::uint64_t c, std::uint64_t r) {
    constexpr int dead = Rule & 0xF;
    constexpr int live = Rule >> 4;
    // Equal halves mean the left neighbour does not matter: rule 204 is 0xCC, so it is c alone.
    if constexpr (dead == live) {
        return OfTwo<dead>(c, r);
    } else if constexpr (live == (~dead & 0xF)) {
        // Opposite halves mean a live left neighbour flips the result: rule 90 is 0x5A, dead half
        // A (r), live half 5 (~r), so l ^ r.
        return l ^ OfTwo<dead>(c, r);
    } else {
        const std::uint64_t whenDead = OfTwo<dead>(c, r);
        // A choice bit by bit without a branch: where l is 0 whenDead stays, where it is 1 the two
        // whenDead cancel and leave the live half's value.
        return whenDead ^ (l & (whenDead ^ OfTwo<live>(c, r)));
    }
}

template <int Rule>
inline void StepInner(const std::uint64_t* in, std::uint64_t* out, std::size_t count) {
    // Written w + 1 < count because count is unsigned: count - 1 would wrap round for an empty
    // line.
    for (std::size_t w = 1; w + 1 < count; ++w) {
        const std::uint64_t c = in[w];
        out[w] = Next<Rule>((c << 1) | (in[w - 1] >> 63), c, (c >> 1) | (in[w + 1] << 63));
    }
}

template <int Rule>
inline void StepGrowing(const std::uint64_t* in, std::uint64_t* out, std::size_t count) {
    for (std::size_t w = 1; w < count; ++w) {
        const std::uint64_t c = in[w];
        const std::uint64_t p = in[w - 1];
        // The right neighbour is the word unshifted, as new cell i has old cell i at its right.
        // New cell 64, bit 0 of word 1, takes old cells 62 and 63 from the top of p and 64 from c.
        out[w] = Next<Rule>((c << 2) | (p >> 62), (c << 1) | (p >> 63), c);
    }
}

// A whole line: the inner words by the kernel's loop, the first and the
// last word with the cells beyond the ends. Word w's left neighbours are
// its bits moved up one, the lowest from the cell before it (`before` for
// word 0); its right neighbours its bits moved down one, the highest from
// the cell after it (`after` for the last bit, whose higher bits are 0).
template <int Rule>
inline void StepWholeLine(const std::uint64_t* in, std::uint64_t* out, int bits, std::uint64_t before,
                          std::uint64_t after) {
    const std::size_t count = (static_cast<std::size_t>(bits) + 63) / 64;
    // A full last word gives 64 and not 0: 64 cells give 64, 65 give 1, 100 give 36. There must be
    // at least one cell, or the shift below would be negative.
    const int lastBits = (bits - 1) % 64 + 1;  // bits in the last word
    const std::uint64_t beyondLast = after << (lastBits - 1);
    StepInner<Rule>(in, out, count);
    const std::uint64_t first = in[0];
    // In a line of one word the first word is also the last, so `after` comes in here.
    const std::uint64_t firstRight = count > 1 ? in[1] << 63 : beyondLast;
    out[0] = Next<Rule>((first << 1) | before, first, (first >> 1) | firstRight);
    if (count > 1) {
        const std::uint64_t last = in[count - 1];
        // The input's bits past the last cell must be 0: last >> 1 would carry the lowest of them
        // in as the last cell's right neighbour.
        out[count - 1] = Next<Rule>((last << 1) | (in[count - 2] >> 63), last, (last >> 1) | beyondLast);
    }
    // A rule that turns three dead cells live sets the bits past the end, so they are cleared, and
    // `out` can be the next step's input. A full word is left alone, since a shift by 64 is
    // undefined.
    if (lastBits < 64) out[count - 1] &= (std::uint64_t{1} << lastBits) - 1;
}

// One kernel per rule, kind and level: the same loops, built for each
// instruction set.
template <int Rule>
struct Plain {
    static void Step(const std::uint64_t* in, std::uint64_t* out, std::size_t count) {
        StepInner<Rule>(in, out, count);
    }
    static void Line(const std::uint64_t* in, std::uint64_t* out, int bits, std::uint64_t before, std::uint64_t after) {
        StepWholeLine<Rule>(in, out, bits, before, after);
    }
    static void Grow(const std::uint64_t* in, std::uint64_t* out, std::size_t count) {
        StepGrowing<Rule>(in, out, count);
    }
};

#if defined(BRINDLE_X86_KERNELS)
// The target attribute lets the compiler use AVX2 in these functions only, and the shared loops
// gain from it when inlined into them. The rest of the program still runs on processors without
// it.
template <int Rule>
struct Avx2 {
    __attribute__((target("avx2"))) static void Step(const std::uint64_t* in, std::uint64_t* out, std::size_t count) {
        StepInner<Rule>(in, out, count);
    }
    __attribute__((target("avx2"))) static void Line(const std::uint64_t* in, std::uint64_t* out, int bits,
                                                     std::uint64_t before, std::uint64_t after) {
        StepWholeLine<Rule>(in, out, bits, before, after);
    }
    __attribute__((target("avx2"))) static void Grow(const std::uint64_t* in, std::uint64_t* out, std::size_t count) {
        StepGrowing<Rule>(in, out, count);
    }
};

template <int Rule>
struct Avx512 {
    __attribute__((target("avx512f"))) static void Step(const std::uint64_t* in, std::uint64_t* out,
                                                        std::size_t count) {
        StepInner<Rule>(in, out, count);
    }
    __attribute__((target("avx512f"))) static void Line(const std::uint64_t* in, std::uint64_t* out, int bits,
                                                        std::uint64_t before, std::uint64_t after) {
        StepWholeLine<Rule>(in, out, bits, before, after);
    }
    __attribute__((target("avx512f"))) static void Grow(const std::uint64_t* in, std::uint64_t* out,
                                                        std::size_t count) {
        StepGrowing<Rule>(in, out, count);
    }
};
#endif

// A level's kernels of every kind, for every rule.
struct LevelKernels {
    std::array<LineKernel, 256> step;
    std::array<GrowKernel, 256> grow;
    std::array<LineStepper, 256> line;
};

template <template <int> class Level, std::size_t... Rule>
constexpr LevelKernels KernelsOf(std::index_sequence<Rule...>) {
    // The order must follow the fields of LevelKernels. LineKernel and GrowKernel are the same
    // pointer type, so swapping Step and Grow would still compile and give wrong lines.
    return {{&Level<static_cast<int>(Rule)>::Step...},
            {&Level<static_cast<int>(Rule)>::Grow...},
            {&Level<static_cast<int>(Rule)>::Line...}};
}

constexpr LevelKernels PlainKernels = KernelsOf<Plain>(std::make_index_sequence<256>{});
#if defined(BRINDLE_X86_KERNELS)
constexpr LevelKernels Avx2Kernels = KernelsOf<Avx2>(std::make_index_sequence<256>{});
constexpr LevelKernels Avx512Kernels = KernelsOf<Avx512>(std::make_index_sequence<256>{});
#endif

// Without the x86 kernels every level gets the plain table.
const LevelKernels& KernelsAt(KernelLevel level) {
#if defined(BRINDLE_X86_KERNELS)
    if (level == KernelLevel::Avx512) return Avx512Kernels;
    if (level == KernelLevel::Avx2) return Avx2Kernels;
#endif
    (void)level;
    return PlainKernels;
}

bool Runs(KernelLevel level) {
    switch (level) {
        case KernelLevel::Plain:
            return true;
#if defined(BRINDLE_X86_KERNELS)
        case KernelLevel::Avx2:
            return __builtin_cpu_supports("avx2");
        case KernelLevel::Avx512:
            return __builtin_cpu_supports("avx512f");
#else
        case KernelLevel::Avx2:
        case KernelLevel::Avx512:
            return false;
#endif
    }
    return false;
}

}  // namespace

std::uint64_t ApplyRule(int rule, std::uint64_t left, std::uint64_t centre, std::uint64_t right) {
    std::uint64_t next = 0;
    for (int pattern = 0; pattern < 8; ++pattern) {
        // Each live pattern, 4 * left + 2 * centre + right, adds the cells whose neighbourhood
        // matches it: rule 30 = 2 + 4 + 8 + 16 takes patterns 1 to 4.
        if (((rule >> pattern) & 1) == 0) continue;
        next |= ((pattern & 4) ? left : ~left) & ((pattern & 2) ? centre : ~centre) & ((pattern & 1) ? right : ~right);
    }
    return next;
}

std::vector<KernelLevel> RunnableKernelLevels() {
    std::vector<KernelLevel> levels;
    // Plainest first, as Widest takes the last one. Plain runs everywhere, so the list is never
    // empty.
    for (const KernelLevel level : {KernelLevel::Plain, KernelLevel::Avx2, KernelLevel::Avx512})
        if (Runs(level)) levels.push_back(level);
    return levels;
}

LineKernel KernelFor(int rule, KernelLevel level) {
    return KernelsAt(level).step[static_cast<std::size_t>(rule & 0xFF)];
}

namespace {
KernelLevel Widest() {
    static const KernelLevel widest = RunnableKernelLevels().back();
    return widest;
}
}  // namespace

GrowKernel GrowKernelFor(int rule, KernelLevel level) {
    return KernelsAt(level).grow[static_cast<std::size_t>(rule & 0xFF)];
}

GrowKernel GrowKernelFor(int rule) { return GrowKernelFor(rule, Widest()); }

void StepPackedLine(KernelLevel level, int rule, const std::uint64_t* in, std::uint64_t* out, int bits,
                    std::uint64_t before, std::uint64_t after) {
    KernelsAt(level).line[static_cast<std::size_t>(rule & 0xFF)](in, out, bits, before, after);
}

void StepPackedLine(int rule, const std::uint64_t* in, std::uint64_t* out, int bits, std::uint64_t before,
                    std::uint64_t after) {
    static const LevelKernels& widest = KernelsAt(Widest());
    widest.line[static_cast<std::size_t>(rule & 0xFF)](in, out, bits, before, after);
}

void GrowPackedLine(int rule, std::vector<std::uint64_t>& words, std::vector<std::uint64_t>& spare, int bits,
                    unsigned before, bool background) {
    const std::uint64_t fill = background ? ~std::uint64_t{0} : 0;
    // The kernel reads the unused bits of the last word as cells, so a live background is written
    // into them. Without the test, a line of a multiple of 64 cells would have its whole last word
    // filled.
    if (bits % 64 != 0) words.back() |= fill & ~((std::uint64_t{1} << (bits % 64)) - 1);
    // Two more cells may need one more word, which starts as background: 62 cells still fit in
    // one, 63 need two.
    const std::size_t count = (static_cast<std::size_t>(bits) + 2 + 63) / 64;
    words.resize(count, fill);
    spare.resize(count);
    const std::uint64_t first = words[0];
    // New cell 0 has old cell -2 at its left and -1 at its centre, hence bit 0 of `before` in one
    // and bit 1 in the other. Bits of `before` above these two must be 0, or they would mix with
    // the line's cells.
    spare[0] = ApplyRule(rule, (first << 2) | before, (first << 1) | (before >> 1), first);
    GrowKernelFor(rule)(words.data(), spare.data(), count);
    // Swapping avoids a copy and leaves the old line's storage in `spare` for the next step.
    words.swap(spare);
}

}  // namespace brindle
