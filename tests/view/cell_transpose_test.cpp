/*
 * Runs TransposeCells over blocks of many shapes, once for each kernel and store mode and once
 * with its own choice, and compares the whole pixel buffer with a plain index calculation. Cells
 * are stored column after column and pixels row after row, so cell i * cellStride + j must land at
 * pixel j * pixelStride + i, counted from the block's start. Elements outside the block are
 * compared too, which catches a kernel that stores too wide.
 */
#include "view/cell_transpose.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "view/offscreen_surface.h"
#include "view/view.h"

namespace brindle {
namespace {

// Both strides count elements. A cell column needs at least `rows` of them and a pixel row at
// least `columns`; what is left over is padding the kernel must not write.
struct BlockCase {
    const char* name;
    int columns;
    int rows;
    int maskedRows;
    int cellStride;
    int pixelStride;
    int pixelOffset;  // elements from the cache line's start: 1 leaves the rows unaligned
};

// Whole tiles, the ragged edges left over from 4, 8 and 16, blocks smaller
// than one tile, masks that end inside a tile, strides and starts that allow
// no aligned store.
const BlockCase Cases[] = {
    {"whole tiles", 16, 16, 0, 16, 16, 0},
    {"every tile size and its edges", 45, 39, 21, 47, 48, 0},
    {"large tiles unaligned", 33, 34, 17, 40, 48, 1},
    {"ragged edges", 21, 19, 0, 23, 21, 0},
    {"thinner than a tile", 3, 2, 0, 5, 3, 0},
    {"one row", 17, 1, 1, 3, 17, 0},
    {"mask ends inside a tile", 24, 24, 11, 30, 24, 0},
    {"mask beyond the block", 12, 12, 100, 12, 12, 0},
    {"negative mask", 12, 12, -3, 12, 12, 0},
    {"rows not aligned", 16, 9, 5, 16, 18, 1},
    {"odd pixel stride", 9, 17, 8, 20, 13, 0},
};

// A kernel and its stores; the last, no kernel at all: the measured choice.
struct Way {
    std::optional<TransposeChoice> choice;
};

class CellTransposeTest : public ::testing::TestWithParam<Way> {};

// Dead cells in rows below maskedRows must come out as MaskColor and other colours unchanged, so a
// mask of -3 changes nothing and one of 100 covers all 12 rows.
TEST_P(CellTransposeTest, EveryPixelShowsItsCellAndNothingElseIsWritten) {
    const std::optional<TransposeChoice> choice = GetParam().choice;
    // Running a kernel the processor lacks would end the whole test program, so it is skipped. The
    // entry without a choice has nothing to check here.
    if (choice && !KernelRuns(choice->kernel)) GTEST_SKIP() << "this processor lacks the kernel";
    constexpr ColorValue Untouched = 0x00123456;
    // The fixed seed gives each kernel the same cells, so their results can be compared between
    // runs.
    std::mt19937 random(7);
    const ColorValue palette[] = {DeadColor, LiveColor, MaskColor, MakeColor(1, 2, 3)};
    for (const BlockCase& c : Cases) {
        SCOPED_TRACE(c.name);
        std::vector<ColorValue> cells(static_cast<std::size_t>(c.columns) * c.cellStride);
        for (ColorValue& cell : cells) cell = palette[random() % 4];
        // The allocator starts the buffer on a cache line, which makes pixelOffset alone decide
        // whether the first row is aligned.
        std::vector<ColorValue, CacheLineAllocator<ColorValue>> pixels(
            static_cast<std::size_t>(c.pixelOffset + c.rows * c.pixelStride), Untouched);

        const CellBlock block{cells.data(), c.cellStride, pixels.data() + c.pixelOffset, c.pixelStride, c.columns,
                              c.rows,       c.maskedRows};
        if (choice)
            TransposeCells(block, *choice);
        else
            TransposeCells(block);

        for (std::size_t k = 0; k < pixels.size(); ++k) {
            // Turns a buffer index back into row j and column i. With offset 1, stride 18 and 16
            // columns, element 19 is pixel (0, 1), while element 17 gives column 16 and is
            // padding.
            const int j = (static_cast<int>(k) - c.pixelOffset) / c.pixelStride;
            const int i = (static_cast<int>(k) - c.pixelOffset) % c.pixelStride;
            // The offset is tested first, because for elements before the block i is negative and
            // would pass as a column.
            if (static_cast<int>(k) < c.pixelOffset || i >= c.columns) {
                ASSERT_EQ(pixels[k], Untouched) << "element " << k;
                continue;
            }
            const ColorValue cell = cells[static_cast<std::size_t>(i) * c.cellStride + j];
            const ColorValue expected = j < c.maskedRows && cell == DeadColor ? MaskColor : cell;
            ASSERT_EQ(pixels[k], expected) << "pixel " << i << "," << j;
        }
    }
}

// The names are picked by the numeric value of the kernel, so the array must keep the order of
// TransposeKernel.
std::string WayName(const ::testing::TestParamInfo<Way>& info) {
    if (!info.param.choice) return "Measured";
    const char* names[] = {"Scalar", "Sse2", "Avx2", "Avx512"};
    return std::string(names[static_cast<int>(info.param.choice->kernel)]) +
           (info.param.choice->stores == Stores::Streaming ? "Streaming" : "Cached");
}

INSTANTIATE_TEST_SUITE_P(Kernels, CellTransposeTest,
                         ::testing::Values(Way{{{TransposeKernel::Scalar, Stores::Cached}}},
                                           Way{{{TransposeKernel::Sse2, Stores::Cached}}},
                                           Way{{{TransposeKernel::Sse2, Stores::Streaming}}},
                                           Way{{{TransposeKernel::Avx2, Stores::Cached}}},
                                           Way{{{TransposeKernel::Avx2, Stores::Streaming}}},
                                           Way{{{TransposeKernel::Avx512, Stores::Cached}}},
                                           Way{{{TransposeKernel::Avx512, Stores::Streaming}}}, Way{}),
                         WayName);

}  // namespace
}  // namespace brindle
