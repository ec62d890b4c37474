/*
 * Encodes pictures as PNG through libpng, a row at a time, so that the whole picture need not be
 * held as RGB. WritePng checks the size, then has WriteWholeFile supply the stream that EncodePng
 * fills with the rows it asks for. EncodePng returns its failure as a cause instead of throwing.
 * ExportRegionPng takes the same path with a row source that cuts the region out of a surface and
 * pads it.
 */
#include "export/png_export.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "export/file_error.h"

namespace brindle {

namespace {

constexpr ColorValue OutsideColor = MakeColor(255, 255, 255);
constexpr png_uint_32 PixelsPerMetre = 3780;

// Where libpng's output goes, and the system's cause when a write failed.
struct PngOutput {
    std::FILE* file;
    int cause;
};

void WriteOutput(png_structp png, png_bytep data, std::size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, output->file) != length) {
        // errno may be 0 after a short write; EIO is used then, as a cause of 0 means no failure.
        output->cause = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

// The file is flushed when it is closed.
void FlushOutput(png_structp) {}

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Encodes the picture into output->file; rgbRow holds 3 * width bytes.
// Returns 0 or the cause of the failure. libpng reports errors by longjmp
// into this function, so nothing in it may have a destructor.
int EncodePng(PngOutput* output, int width, int height, const PngRowSource& rows, png_byte* rgbRow) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (png == nullptr) return ENOMEM;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return ENOMEM;
    }
    // Errors in the libpng calls below come back here. The cause set by WriteOutput survives the
    // jump because it lies in the caller's output; an error of libpng's own leaves it 0 and
    // becomes EIO.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return output->cause != 0 ? output->cause : EIO;
    }
    png_set_write_fn(png, output, WriteOutput, FlushOutput);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 white{};
    white.red = white.green = white.blue = 255;
    png_set_bKGD(png, info, &white);
    png_set_pHYs(png, info, PixelsPerMetre, PixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int j = 0; j < height; ++j) {
        const ColorValue* pixels = rows(j);
        for (int i = 0; i < width; ++i) {
            rgbRow[3 * i] = RedOf(pixels[i]);
            rgbRow[3 * i + 1] = GreenOf(pixels[i]);
            rgbRow[3 * i + 2] = BlueOf(pixels[i]);
        }
        png_write_row(png, rgbRow);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

void CheckPictureSize(std::int64_t width, std::int64_t height, const std::string& fileName) {
    if (width < 1 || height < 1) throw FileError(EINVAL, fileName);
    if (width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX) throw FileError(EFBIG, fileName);
}

}  // namespace

void WritePng(const std::string& fileName, int width, int height, const PngRowSource& rows, FileKind kind) {
    CheckPictureSize(width, height, fileName);
    // Held here rather than in EncodePng, where a longjmp rules out objects with destructors.
    std::vector<png_byte> rgbRow(3 * static_cast<std::size_t>(width));
    WriteWholeFile(fileName, kind, [&](std::FILE* file) {
        PngOutput output{file, 0};
        return EncodePng(&output, width, height, rows, rgbRow.data());
    });
}

void ExportRegionPng(const OffscreenSurface& surface, const RegionSpec& region, FileKind kind) {
    // Checked before padded is sized: a negative width would turn into a huge size_t.
    CheckPictureSize(region.width, region.height, region.fileName);
    const std::int64_t left = region.x;
    // 64 bits, since x + width can pass the 32-bit limit.
    const std::int64_t right = left + region.width;
    const bool columnsInside = left >= 0 && right <= surface.Width();
    // The part of each row that lies on the surface, as region columns.
    const std::int64_t firstInside = std::clamp<std::int64_t>(-left, 0, region.width);
    // On a surface 100 wide, a region 30 wide at x = -10 gets columns 10 to 30, the end not
    // included, and at x = 90 it gets 0 to 10. At x = 150 it gets 0 to 0, so nothing is copied.
    const std::int64_t endInside = std::clamp<std::int64_t>(surface.Width() - left, firstInside, region.width);
    std::vector<ColorValue> padded(static_cast<std::size_t>(region.width));
    const PngRowSource rows = [&](int j) -> const ColorValue* {
        const std::int64_t py = std::int64_t{region.y} + j;
        const bool rowInside = py >= 0 && py < surface.Height();
        // The surface's own row serves without copying when no column needs padding.
        if (rowInside && columnsInside) return surface.Row(static_cast<int>(py)) + left;
        // padded is reused from row to row, so what the last one left is wiped; a row outside the
        // surface stays white.
        std::fill(padded.begin(), padded.end(), OutsideColor);
        if (rowInside && firstInside < endInside) {
            const ColorValue* source = surface.Row(static_cast<int>(py)) + (left + firstInside);
            std::copy(source, source + (endInside - firstInside), padded.begin() + firstInside);
        }
        return padded.data();
    };
    WritePng(region.fileName, region.width, region.height, rows, kind);
}

}  // namespace brindle
