// The bound brindle-render is held to: rule RULE from a single cell on a
// ring of WIDTH cells, GENERATIONS rows stepped 64 cells a word, written as
// a 1-bit PNG with libpng's defaults, and nothing else.
//   render_bound RULE WIDTH GENERATIONS OUT.png
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/bit_ring.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: render_bound RULE WIDTH GENERATIONS OUT.png\n", stderr);
        return 2;
    }
    const int rule = std::atoi(argv[1]);
    const int width = std::atoi(argv[2]);
    const int generations = std::atoi(argv[3]);
    std::FILE* file = std::fopen(argv[4], "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (file == nullptr || png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) return 1;
    png_init_io(png, file);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);  // libpng's own stops at a million pixels a row
    png_set_IHDR(png, info, width, generations, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_invert_mono(png);
    brindle::BitRing ring(width);
    ring.SetCell(width / 2, true);
    std::vector<png_byte> row((width + 7) / 8);
    for (int g = 0; g < generations; ++g) {
        if (g > 0) ring.Step(rule);
        for (std::size_t k = 0; k < row.size(); ++k) {
            const auto byte = static_cast<unsigned>(ring.Words()[k / 8] >> (8 * (k % 8))) & 0xFFu;
            unsigned reversed = 0;
            for (int b = 0; b < 8; ++b) reversed |= ((byte >> b) & 1u) << (7 - b);
            row[k] = static_cast<png_byte>(reversed);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 ? 0 : 1;
}
