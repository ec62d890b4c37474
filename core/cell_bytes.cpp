/*
 * Turns a packed row, 64 cells to a word, into one byte a cell. The kernel level decides which
 * loop takes the whole blocks: 64 cells at a time through a lookup table, or 32 with AVX2. Either
 * loop leaves the remainder to the same bit-by-bit tail, so both give the same bytes and write
 * none past width.
 */
#include "core/cell_bytes.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRINDLE_X86_UNPACK 1
#endif

namespace brindle {
namespace {

// The eight bytes, 0 or 1, of each pattern of eight cells, lowest first.
struct ByteCells {
    std::uint64_t of[256];
    ByteCells() {
        for (int bits = 0; bits < 256; ++bits) {
            of[bits] = 0;
            // Cell k lands in byte k: pattern 5 (cells 0 and 2) becomes 0x10001, which
            // little-endian memory holds as 1, 0, 1 and five zeros.
            for (int k = 0; k < 8; ++k) of[bits] |= static_cast<std::uint64_t>((bits >> k) & 1) << (8 * k);
        }
    }
};

void UnpackTail(const std::uint64_t* words, int from, int width, std::uint8_t* out) {
    for (int x = from; x < width; ++x)
        out[x] = static_cast<std::uint8_t>((words[static_cast<std::size_t>(x / 64)] >> (x % 64)) & 1);
}

void UnpackPlain(const std::uint64_t* words, int width, std::uint8_t* out) {
    static const ByteCells cells;
    const int whole = width / 64;
    for (int w = 0; w < whole; ++w) {
        const std::uint64_t bits = words[static_cast<std::size_t>(w)];
        std::uint64_t spread[8];
        for (int k = 0; k < 8; ++k) spread[k] = cells.of[(bits >> (8 * k)) & 0xFF];
        std::memcpy(out + 64 * w, spread, sizeof spread);
    }
    UnpackTail(words, 64 * whole, width, out);
}

#if defined(BRINDLE_X86_UNPACK)
// 32 cells at a time: their four bytes in every lane, each byte spread
// over eight, each of those tested against its own bit.
__attribute__((target("avx2"))) void UnpackAvx2(const std::uint64_t* words, int width, std::uint8_t* out) {
    // The shuffle picks only within its own 128-bit half, so indices 2 and 3 work in the upper
    // half because all four bytes are repeated there.
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                            2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    const __m256i one = _mm256_set1_epi8(1);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(words);  // little-endian: cell x in byte x / 8
    int x = 0;
    // Whole blocks only, so neither the 4-byte load nor the 32-byte store runs past the row: a
    // width of 100 leaves 4 cells for the tail.
    for (; x + 32 <= width; x += 32) {
        std::uint32_t four;
        std::memcpy(&four, bytes + x / 8, sizeof four);
        __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(four)), spread);
        v = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit), one);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
    }
    UnpackTail(words, x, width, out);
}
#endif

using Unpacker = void (*)(const std::uint64_t*, int, std::uint8_t*);

Unpacker UnpackerAt(KernelLevel level) {
#if defined(BRINDLE_X86_UNPACK)
    // Every level but Plain runs AVX2 code here, so a caller naming one needs a processor that has
    // it.
    if (level != KernelLevel::Plain) return UnpackAvx2;
#endif
    (void)level;
    return UnpackPlain;
}

}  // namespace

void UnpackCells(KernelLevel level, const std::uint64_t* words, int width, std::uint8_t* out) {
    UnpackerAt(level)(words, width, out);
}

void UnpackCells(const std::uint64_t* words, int width, std::uint8_t* out) {
    static const Unpacker chosen = UnpackerAt(RunnableKernelLevels().back());
    chosen(words, width, out);
}

}  // namespace brindle
