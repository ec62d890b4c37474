#include "core/pair_counts.h"

#include <bit>
#include <cstddef>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRINDLE_X86_PAIRS 1
#endif

namespace brindle {
namespace {

// Built into each level's function, with that level's instructions: called
// instead, they would count with the plainest.
#define BRINDLE_INLINE inline __attribute__((always_inline))

// A word's left neighbours are its bits moved up one, its right neighbours
// its bits moved down one, as BitRing::Step reads them. The counts stay in
// registers: summed through memory, each word would wait on the last one's
// stores.
struct Tally {
    std::int64_t c = 0, lc = 0, lr = 0, lcr = 0;
    BRINDLE_INLINE void Take(std::uint64_t l, std::uint64_t cw, std::uint64_t r) {
        c += std::popcount(cw);
        lc += std::popcount(l & cw);
        lr += std::popcount(l & r);
        lcr += std::popcount(l & cw & r);
    }
};

// The words between the first and the last, read with their neighbours'
// bits and no branch.
BRINDLE_INLINE void TakeInner(Tally& tally, const std::uint64_t* words, std::size_t from, std::size_t count) {
    for (std::size_t w = from; w + 1 < count; ++w) {
        const std::uint64_t cw = words[w];
        tally.Take((cw << 1) | (words[w - 1] >> 63), cw, (cw >> 1) | (words[w + 1] << 63));
    }
}

// The first and the last word, which take the edges' cells. The bits past
// the last cell are 0, so no product counts beyond it.
BRINDLE_INLINE void TakeEnds(Tally& tally, const std::uint64_t* words, int width, bool left, bool right) {
    const std::size_t count = (static_cast<std::size_t>(width) + 63) / 64;
    const int lastBits = (width - 1) % 64 + 1;
    const auto rightOf = [&](std::size_t w) {
        return w + 1 < count ? words[w + 1] << 63 : std::uint64_t{right} << (lastBits - 1);
    };
    tally.Take((words[0] << 1) | std::uint64_t{left}, words[0], (words[0] >> 1) | rightOf(0));
    if (count < 2) return;
    const std::uint64_t c = words[count - 1];
    tally.Take((c << 1) | (words[count - 2] >> 63), c, (c >> 1) | rightOf(count - 1));
}

BRINDLE_INLINE PairCounts Counts(const Tally& tally) { return {tally.c, tally.lc, tally.lr, tally.lcr}; }

// Every word, one at a time: the plain and the popcnt level's count, and
// the AVX-512 level's for short rows.
BRINDLE_INLINE PairCounts CountWordByWord(const std::uint64_t* words, int width, bool left, bool right) {
    Tally tally;
    TakeEnds(tally, words, width, left, right);
    TakeInner(tally, words, 1, (static_cast<std::size_t>(width) + 63) / 64);
    return Counts(tally);
}

PairCounts CountPlain(const std::uint64_t* words, int width, bool left, bool right) {
    return CountWordByWord(words, width, left, right);
}

#if defined(BRINDLE_X86_PAIRS)
// The same, with the processor's population count.
__attribute__((target("popcnt"))) PairCounts CountPopcnt(const std::uint64_t* words, int width, bool left, bool right) {
    return CountWordByWord(words, width, left, right);
}

// Eight words, one a lane; shifts, ands and adds act lane by lane.
using Lanes = std::uint64_t __attribute__((vector_size(64)));

// The words from `from` on, a lane each while `mask` says so, 0 past it.
__attribute__((target("avx512f"))) BRINDLE_INLINE Lanes Load(__mmask8 mask, const std::uint64_t* from) {
    return reinterpret_cast<Lanes>(_mm512_maskz_loadu_epi64(mask, from));
}

__attribute__((target("avx512f,avx512vpopcntdq"))) BRINDLE_INLINE Lanes Popcount(Lanes v) {
    return reinterpret_cast<Lanes>(_mm512_popcnt_epi64(reinterpret_cast<__m512i>(v)));
}

// Eight inner words at a time, each lane counting its own; the loads past
// the inner words are masked off, so they read nothing and count 0. Fewer
// than a vector's worth are counted a word at a time, as summing the lanes
// would cost more than the vector saves.
__attribute__((target("avx512f,avx512vpopcntdq,popcnt"))) PairCounts CountAvx512(const std::uint64_t* words, int width,
                                                                                 bool left, bool right) {
    const std::size_t count = (static_cast<std::size_t>(width) + 63) / 64;
    if (count < 2 + 8) return CountWordByWord(words, width, left, right);
    Tally tally;
    TakeEnds(tally, words, width, left, right);
    Lanes c{}, lc{}, lr{}, lcr{};
    for (std::size_t w = 1; w + 1 < count; w += 8) {
        const std::size_t lanes = count - 1 - w < 8 ? count - 1 - w : 8;
        const auto mask = static_cast<__mmask8>((1u << lanes) - 1);
        const Lanes centre = Load(mask, words + w);
        const Lanes l = (centre << 1) | (Load(mask, words + w - 1) >> 63);
        const Lanes r = (centre >> 1) | (Load(mask, words + w + 1) << 63);
        const Lanes lAndC = l & centre;
        c += Popcount(centre);
        lc += Popcount(lAndC);
        lr += Popcount(l & r);
        lcr += Popcount(lAndC & r);
    }
    for (int k = 0; k < 8; ++k) {
        tally.c += static_cast<std::int64_t>(c[k]);
        tally.lc += static_cast<std::int64_t>(lc[k]);
        tally.lr += static_cast<std::int64_t>(lr[k]);
        tally.lcr += static_cast<std::int64_t>(lcr[k]);
    }
    return Counts(tally);
}
#endif

using Counter = PairCounts (*)(const std::uint64_t*, int, bool, bool);

// The AVX-512 level counts with vectors where the processor counts a
// vector's bits; otherwise as the AVX2 level, with the scalar count every
// such processor has.
Counter CounterAt(KernelLevel level) {
#if defined(BRINDLE_X86_PAIRS)
    if (level == KernelLevel::Avx512 && __builtin_cpu_supports("avx512vpopcntdq")) return CountAvx512;
    if (level != KernelLevel::Plain && __builtin_cpu_supports("popcnt")) return CountPopcnt;
#endif
    (void)level;
    return CountPlain;
}

}  // namespace

PairCounts CountPairs(KernelLevel level, const std::uint64_t* words, int width, bool left, bool right) {
    return CounterAt(level)(words, width, left, right);
}

PairCounts CountPairs(const std::uint64_t* words, int width, bool left, bool right) {
    static const Counter widest = CounterAt(RunnableKernelLevels().back());
    return widest(words, width, left, right);
}

}  // namespace brindle
