#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brindle {

// The next state of 64 cells from their left neighbours, themselves and
// their right neighbours, one bit each, by the rule's truth table: the
// plain model every kernel is held to.
std::uint64_t ApplyRule(int rule, std::uint64_t left, std::uint64_t centre, std::uint64_t right);

// Steps the inner words of a packed line under one rule: out[w] for
// 1 <= w < count - 1, from in[w - 1], in[w] and in[w + 1], cell x in bit
// x % 64 of word x / 64. The first and the last word are the caller's, as
// only it knows what lies beyond them.
using LineKernel = void (*)(const std::uint64_t* in, std::uint64_t* out, std::size_t count);

// Steps an open line one cell wider each side: out[w] for 1 <= w < count,
// new cell i from old cells i - 2, i - 1 and i (in[w - 1] and in[w]). The
// first word is the caller's.
using GrowKernel = void (*)(const std::uint64_t* in, std::uint64_t* out, std::size_t count);

// The instruction sets a kernel can be built for, plainest first.
enum class KernelLevel { Plain, Avx2, Avx512 };

// Steps a whole line of `bits` cells packed 64 a word from `in` into
// `out` (another buffer), with `before` and `after` (0 or 1) the cells
// beyond its first and its last; the bits past the last cell are 0 in
// `out`. The rule's own kernel, the ends' words included.
using LineStepper = void (*)(const std::uint64_t* in, std::uint64_t* out, int bits, std::uint64_t before,
                             std::uint64_t after);
// At the widest level this processor runs, chosen once.
void StepPackedLine(int rule, const std::uint64_t* in, std::uint64_t* out, int bits, std::uint64_t before,
                    std::uint64_t after);
// At a level this processor runs.
void StepPackedLine(KernelLevel level, int rule, const std::uint64_t* in, std::uint64_t* out, int bits,
                    std::uint64_t before, std::uint64_t after);

// The levels this processor runs.
std::vector<KernelLevel> RunnableKernelLevels();
// The rule's kernel at a level this processor runs.
LineKernel KernelFor(int rule, KernelLevel level);
// As KernelFor, for an open line's growing step.
GrowKernel GrowKernelFor(int rule, KernelLevel level);
// At the widest level this processor runs, chosen once.
GrowKernel GrowKernelFor(int rule);

// Steps an open line of `bits` cells, packed 64 a word in exactly as many
// words as they need, one cell wider each side: new cell i from old cells
// i - 2, i - 1 and i, where old cells -2 and -1 are bits 0 and 1 of
// `before` and those past the last are `background`. The line is then
// bits + 2 cells in `words`, the bits past them unset or not; `spare` is
// working room.
void GrowPackedLine(int rule, std::vector<std::uint64_t>& words, std::vector<std::uint64_t>& spare, int bits,
                    unsigned before, bool background);

}  // namespace brindle
