#include "view/cell_transpose.h"

#include <cstddef>
#include <cstdint>

#include "view/view.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRINDLE_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace brindle {

namespace {

ColorValue Shown(ColorValue cell, int row, int maskedRows) {
    return row < maskedRows && cell == DeadColor ? MaskColor : cell;
}

// The cells a tiled kernel leaves: every (i, j) with i >= tiledColumns or
// j >= tiledRows.
void TransposeRest(const CellBlock& b, int tiledColumns, int tiledRows) {
    for (int j = 0; j < b.rows; ++j) {
        ColorValue* row = b.pixels + static_cast<std::ptrdiff_t>(j) * b.pixelStride;
        for (int i = j < tiledRows ? tiledColumns : 0; i < b.columns; ++i)
            row[i] = Shown(b.cells[static_cast<std::ptrdiff_t>(i) * b.cellStride + j], j, b.maskedRows);
    }
}

#if defined(BRINDLE_X86_KERNELS)

bool AlignedTo16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

// Streaming stores bypass the cache, which pays when the block is larger than
// it; they need every row's start aligned.
bool CanStream(const CellBlock& b) { return AlignedTo16(b.pixels) && b.pixelStride % 4 == 0; }

void Store(ColorValue* at, __m128i pixels, bool stream) {
    auto* to = reinterpret_cast<__m128i*>(at);
    if (stream)
        _mm_stream_si128(to, pixels);
    else
        _mm_storeu_si128(to, pixels);
}

__m128i MaskDead4(__m128i cells) {
    const __m128i isDead = _mm_cmpeq_epi32(cells, _mm_set1_epi32(static_cast<int>(DeadColor)));
    return _mm_or_si128(_mm_and_si128(isDead, _mm_set1_epi32(static_cast<int>(MaskColor))),
                        _mm_andnot_si128(isDead, cells));
}

// Four columns by four rows: four cells read down each column, four pixels
// written along each row.
void Tile4(const CellBlock& b, int i, int j, bool stream) {
    const ColorValue* from = b.cells + static_cast<std::ptrdiff_t>(i) * b.cellStride + j;
    const auto column = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + static_cast<std::ptrdiff_t>(k) * b.cellStride));
    };
    const __m128i c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    const __m128i low01 = _mm_unpacklo_epi32(c0, c1), low23 = _mm_unpacklo_epi32(c2, c3);
    const __m128i high01 = _mm_unpackhi_epi32(c0, c1), high23 = _mm_unpackhi_epi32(c2, c3);
    const __m128i rows[4] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
                             _mm_unpacklo_epi64(high01, high23), _mm_unpackhi_epi64(high01, high23)};
    ColorValue* to = b.pixels + static_cast<std::ptrdiff_t>(j) * b.pixelStride + i;
    for (int k = 0; k < 4; ++k)
        Store(to + static_cast<std::ptrdiff_t>(k) * b.pixelStride, j + k < b.maskedRows ? MaskDead4(rows[k]) : rows[k],
              stream);
}

// Bands of tiles across the whole width: each surface row is written from
// left to right, and the grid's cache lines stay cached from band to band.
void TransposeSse2(const CellBlock& b) {
    const int tiledColumns = b.columns - b.columns % 4;
    const int tiledRows = b.rows - b.rows % 4;
    const bool stream = CanStream(b);
    for (int j = 0; j < tiledRows; j += 4)
        for (int i = 0; i < tiledColumns; i += 4) Tile4(b, i, j, stream);
    _mm_sfence();
    TransposeRest(b, tiledColumns, tiledRows);
}

#define BRINDLE_AVX2 __attribute__((target("avx2")))

BRINDLE_AVX2 __m256i Column8(const CellBlock& b, const ColorValue* from, int k) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + static_cast<std::ptrdiff_t>(k) * b.cellStride));
}

BRINDLE_AVX2 __m256i MaskDead8(__m256i cells) {
    const __m256i isDead = _mm256_cmpeq_epi32(cells, _mm256_set1_epi32(static_cast<int>(DeadColor)));
    return _mm256_blendv_epi8(cells, _mm256_set1_epi32(static_cast<int>(MaskColor)), isDead);
}

// Eight columns by eight rows, as Tile4 does four.
BRINDLE_AVX2 void Tile8(const CellBlock& b, int i, int j, bool stream) {
    const ColorValue* from = b.cells + static_cast<std::ptrdiff_t>(i) * b.cellStride + j;
    __m256i c[8];
    for (int k = 0; k < 8; ++k) c[k] = Column8(b, from, k);
    __m256i pairs[8], quads[8];
    for (int k = 0; k < 8; k += 2) {
        pairs[k] = _mm256_unpacklo_epi32(c[k], c[k + 1]);
        pairs[k + 1] = _mm256_unpackhi_epi32(c[k], c[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        quads[k] = _mm256_unpacklo_epi64(pairs[k], pairs[k + 2]);
        quads[k + 1] = _mm256_unpackhi_epi64(pairs[k], pairs[k + 2]);
        quads[k + 2] = _mm256_unpacklo_epi64(pairs[k + 1], pairs[k + 3]);
        quads[k + 3] = _mm256_unpackhi_epi64(pairs[k + 1], pairs[k + 3]);
    }
    ColorValue* to = b.pixels + static_cast<std::ptrdiff_t>(j) * b.pixelStride + i;
    for (int k = 0; k < 8; ++k) {
        // Rows 0..3 sit in the low halves of quads[0..3], rows 4..7 in the high halves.
        __m256i row = k < 4 ? _mm256_permute2x128_si256(quads[k], quads[k + 4], 0x20)
                            : _mm256_permute2x128_si256(quads[k - 4], quads[k], 0x31);
        if (j + k < b.maskedRows) row = MaskDead8(row);
        ColorValue* at = to + static_cast<std::ptrdiff_t>(k) * b.pixelStride;
        Store(at, _mm256_castsi256_si128(row), stream);
        Store(at + 4, _mm256_extracti128_si256(row, 1), stream);
    }
}

BRINDLE_AVX2 void TransposeAvx2(const CellBlock& b) {
    const int tiledColumns = b.columns - b.columns % 8;
    const int tiledRows = b.rows - b.rows % 8;
    const bool stream = CanStream(b);
    for (int j = 0; j < tiledRows; j += 8)
        for (int i = 0; i < tiledColumns; i += 8) Tile8(b, i, j, stream);
    _mm_sfence();
    TransposeRest(b, tiledColumns, tiledRows);
}

#endif

}  // namespace

bool KernelRuns(TransposeKernel kernel) {
    switch (kernel) {
    case TransposeKernel::Scalar:
        return true;
#if defined(BRINDLE_X86_KERNELS)
    case TransposeKernel::Sse2:
        return true;
    case TransposeKernel::Avx2:
        return __builtin_cpu_supports("avx2");
#else
    case TransposeKernel::Sse2:
    case TransposeKernel::Avx2:
        return false;
#endif
    }
    return false;
}

TransposeKernel FastestTransposeKernel() {
    static const TransposeKernel fastest = KernelRuns(TransposeKernel::Avx2)   ? TransposeKernel::Avx2
                                           : KernelRuns(TransposeKernel::Sse2) ? TransposeKernel::Sse2
                                                                               : TransposeKernel::Scalar;
    return fastest;
}

void TransposeCells(const CellBlock& block, TransposeKernel kernel) {
#if defined(BRINDLE_X86_KERNELS)
    if (kernel == TransposeKernel::Avx2) return TransposeAvx2(block);
    if (kernel == TransposeKernel::Sse2) return TransposeSse2(block);
#endif
    TransposeRest(block, 0, 0);
}

}  // namespace brindle
