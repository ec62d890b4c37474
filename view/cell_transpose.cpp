#include "view/cell_transpose.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "view/view.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRINDLE_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace brindle {

namespace {

// Blocks up to this many bytes of pixels, and larger ones, are measured
// apart: whether stores should stream past the cache depends on whether
// the picture fits it.
constexpr std::size_t CachedBytes = std::size_t{1} << 20;
// Each choice copies the first block of a size this many times; its fastest
// copy counts, which a busy machine slows least.
constexpr int MeasuredRounds = 5;

ColorValue Shown(ColorValue cell, int row, int maskedRows) {
    return row < maskedRows && cell == DeadColor ? MaskColor : cell;
}

// A cell at a time.
void TransposeScalar(const CellBlock& b) {
    for (int j = 0; j < b.rows; ++j) {
        ColorValue* row = b.pixels + static_cast<std::ptrdiff_t>(j) * b.pixelStride;
        for (int i = 0; i < b.columns; ++i)
            row[i] = Shown(b.cells[static_cast<std::ptrdiff_t>(i) * b.cellStride + j], j, b.maskedRows);
    }
}

// The columns x rows of b that start at cell (i, j).
CellBlock Part(const CellBlock& b, int i, int j, int columns, int rows) {
    return {b.cells + static_cast<std::ptrdiff_t>(i) * b.cellStride + j,
            b.cellStride,
            b.pixels + static_cast<std::ptrdiff_t>(j) * b.pixelStride + i,
            b.pixelStride,
            columns,
            rows,
            b.maskedRows - j};
}

// What a kernel of tiles side x side leaves, the strip right of its tiles
// and the strip below them, goes to the next narrower kernel.
template <typename Narrower>
void TransposeEdges(const CellBlock& b, int side, Narrower narrower) {
    const int tiledColumns = b.columns - b.columns % side;
    const int tiledRows = b.rows - b.rows % side;
    narrower(Part(b, tiledColumns, 0, b.columns - tiledColumns, b.rows));
    narrower(Part(b, 0, tiledRows, tiledColumns, b.rows - tiledRows));
}

#if defined(BRINDLE_X86_KERNELS)

// Streaming stores of `bytes` each write the surface without reading it into
// the cache first; they need every row's start aligned to their width.
bool CanStream(const CellBlock& b, std::size_t bytes) {
    return reinterpret_cast<std::uintptr_t>(b.pixels) % bytes == 0 &&
           static_cast<std::size_t>(b.pixelStride) * sizeof(ColorValue) % bytes == 0;
}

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
void TransposeSse2(const CellBlock& b, Stores stores) {
    const int tiledColumns = b.columns - b.columns % 4;
    const int tiledRows = b.rows - b.rows % 4;
    const bool stream = stores == Stores::Streaming && CanStream(b, sizeof(__m128i));
    for (int j = 0; j < tiledRows; j += 4)
        for (int i = 0; i < tiledColumns; i += 4) Tile4(b, i, j, stream);
    _mm_sfence();
    TransposeEdges(b, 4, TransposeScalar);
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

BRINDLE_AVX2 void TransposeAvx2(const CellBlock& b, Stores stores) {
    const int tiledColumns = b.columns - b.columns % 8;
    const int tiledRows = b.rows - b.rows % 8;
    const bool stream = stores == Stores::Streaming && CanStream(b, sizeof(__m128i));
    for (int j = 0; j < tiledRows; j += 8)
        for (int i = 0; i < tiledColumns; i += 8) Tile8(b, i, j, stream);
    _mm_sfence();
    TransposeEdges(b, 8, [stores](const CellBlock& edge) { TransposeSse2(edge, stores); });
}

#define BRINDLE_AVX512 __attribute__((target("avx512f")))

// GCC 12's own AVX-512 shuffles start from a deliberately undefined register,
// which its -Wuninitialized (and, in sanitizer builds, -Wmaybe-uninitialized)
// then reports at every use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

BRINDLE_AVX512 __m512i MaskDead16(__m512i cells) {
    const __mmask16 isDead = _mm512_cmpeq_epi32_mask(cells, _mm512_set1_epi32(static_cast<int>(DeadColor)));
    return _mm512_mask_mov_epi32(cells, isDead, _mm512_set1_epi32(static_cast<int>(MaskColor)));
}

// Sixteen columns by sixteen rows: a whole cache line read down each column
// and a whole line written along each row, so that no line is ever written
// in part.
BRINDLE_AVX512 void Tile16(const CellBlock& b, int i, int j, bool stream) {
    const ColorValue* from = b.cells + static_cast<std::ptrdiff_t>(i) * b.cellStride + j;
    __m512i c[16], pairs[16], quads[16];
    for (int k = 0; k < 16; ++k) c[k] = _mm512_loadu_si512(from + static_cast<std::ptrdiff_t>(k) * b.cellStride);
    for (int k = 0; k < 16; k += 2) {
        pairs[k] = _mm512_unpacklo_epi32(c[k], c[k + 1]);
        pairs[k + 1] = _mm512_unpackhi_epi32(c[k], c[k + 1]);
    }
    for (int k = 0; k < 16; k += 4) {
        quads[k] = _mm512_unpacklo_epi64(pairs[k], pairs[k + 2]);
        quads[k + 1] = _mm512_unpackhi_epi64(pairs[k], pairs[k + 2]);
        quads[k + 2] = _mm512_unpacklo_epi64(pairs[k + 1], pairs[k + 3]);
        quads[k + 3] = _mm512_unpackhi_epi64(pairs[k + 1], pairs[k + 3]);
    }
    // quads[4q + m] holds in its 128-bit lane L row 4L + m of columns 4q to
    // 4q + 3; two rounds of lane shuffles gather each row's four lanes.
    for (int k = 0; k < 4; ++k) {
        pairs[k] = _mm512_shuffle_i32x4(quads[k], quads[k + 4], 0x88);
        pairs[k + 4] = _mm512_shuffle_i32x4(quads[k], quads[k + 4], 0xDD);
        pairs[k + 8] = _mm512_shuffle_i32x4(quads[k + 8], quads[k + 12], 0x88);
        pairs[k + 12] = _mm512_shuffle_i32x4(quads[k + 8], quads[k + 12], 0xDD);
    }
    for (int k = 0; k < 4; ++k) {
        c[k] = _mm512_shuffle_i32x4(pairs[k], pairs[k + 8], 0x88);
        c[k + 8] = _mm512_shuffle_i32x4(pairs[k], pairs[k + 8], 0xDD);
        c[k + 4] = _mm512_shuffle_i32x4(pairs[k + 4], pairs[k + 12], 0x88);
        c[k + 12] = _mm512_shuffle_i32x4(pairs[k + 4], pairs[k + 12], 0xDD);
    }
    ColorValue* to = b.pixels + static_cast<std::ptrdiff_t>(j) * b.pixelStride + i;
    for (int k = 0; k < 16; ++k) {
        const __m512i row = j + k < b.maskedRows ? MaskDead16(c[k]) : c[k];
        ColorValue* at = to + static_cast<std::ptrdiff_t>(k) * b.pixelStride;
        if (stream)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(at), row);
        else
            _mm512_storeu_si512(at, row);
    }
}

BRINDLE_AVX512 void TransposeAvx512(const CellBlock& b, Stores stores) {
    const int tiledColumns = b.columns - b.columns % 16;
    const int tiledRows = b.rows - b.rows % 16;
    const bool stream = stores == Stores::Streaming && CanStream(b, sizeof(__m512i));
    for (int j = 0; j < tiledRows; j += 16)
        for (int i = 0; i < tiledColumns; i += 16) Tile16(b, i, j, stream);
    _mm_sfence();
    TransposeEdges(b, 16, [stores](const CellBlock& edge) { TransposeAvx2(edge, stores); });
}

#pragma GCC diagnostic pop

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
        case TransposeKernel::Avx512:
            return __builtin_cpu_supports("avx512f");
#else
        case TransposeKernel::Sse2:
        case TransposeKernel::Avx2:
        case TransposeKernel::Avx512:
            return false;
#endif
    }
    return false;
}

std::vector<TransposeChoice> RunnableChoices() {
    std::vector<TransposeChoice> choices;
    for (const TransposeKernel kernel :
         {TransposeKernel::Scalar, TransposeKernel::Sse2, TransposeKernel::Avx2, TransposeKernel::Avx512}) {
        if (!KernelRuns(kernel)) continue;
        choices.push_back({kernel, Stores::Cached});
        if (kernel != TransposeKernel::Scalar) choices.push_back({kernel, Stores::Streaming});
    }
    return choices;
}

void TransposeCells(const CellBlock& block, TransposeChoice choice) {
#if defined(BRINDLE_X86_KERNELS)
    if (choice.kernel == TransposeKernel::Avx512) return TransposeAvx512(block, choice.stores);
    if (choice.kernel == TransposeKernel::Avx2) return TransposeAvx2(block, choice.stores);
    if (choice.kernel == TransposeKernel::Sse2) return TransposeSse2(block, choice.stores);
#endif
    TransposeScalar(block);
}

namespace {

// The index in `choices` of the one that copies `block` fastest. The
// choices take turns, so that a busy moment of the machine slows one round
// of each rather than every round of one.
int MeasureFastest(const std::vector<TransposeChoice>& choices, const CellBlock& block) {
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::duration> best(choices.size(), Clock::duration::max());
    for (int round = 0; round < MeasuredRounds; ++round) {
        for (std::size_t k = 0; k < choices.size(); ++k) {
            const Clock::time_point start = Clock::now();
            TransposeCells(block, choices[k]);
            best[k] = std::min(best[k], Clock::now() - start);
        }
    }
    return static_cast<int>(std::min_element(best.begin(), best.end()) - best.begin());
}

}  // namespace

// Two threads that meet an unmeasured size at once both measure it; either
// result is a right one.
void TransposeCells(const CellBlock& block) {
    static const std::vector<TransposeChoice> choices = RunnableChoices();
    static std::atomic<int> fastest[2] = {-1, -1};
    const std::size_t bytes = std::size_t(block.columns) * std::size_t(block.rows) * sizeof(ColorValue);
    std::atomic<int>& measured = fastest[bytes > CachedBytes ? 1 : 0];
    int choice = measured.load(std::memory_order_relaxed);
    if (choice < 0) {
        choice = MeasureFastest(choices, block);
        measured.store(choice, std::memory_order_relaxed);
    }
    TransposeCells(block, choices[choice]);
}

}  // namespace brindle
