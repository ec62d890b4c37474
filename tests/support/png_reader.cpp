/*
 * Reads PNG files back so that tests can check header fields, chunks and pixels. ReadPng opens the
 * file and hands it to Decode, which works through libpng's low-level calls and turns an error
 * jump into false. ReadGrayPng calls ReadPng for the stored bit depth, then reads the same file
 * again through libpng's simplified interface, which does the conversion to grey. ChunkTypes
 * leaves libpng out and steps through the raw bytes, so it also lists chunks of a file libpng
 * would reject.
 */
#include "tests/support/png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace brindle::test {

namespace {

// libpng does not allow an error handler to return; the jump lands at the setjmp in Decode, and
// the message is dropped.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp into this function, so nothing in it may
// have a destructor.
bool Decode(std::FILE* file, PngPicture* picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Reached a second time when a call below fails. Both structs are freed here, and the
    // half-filled picture is discarded by ReadPng.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &picture->width, &picture->height, &picture->bitDepth, &picture->colorType,
                 &picture->interlace, nullptr, nullptr);
    // libpng sets this to point into its info struct, so the components are copied out before that
    // struct is destroyed.
    png_color_16p background = nullptr;
    if (png_get_bKGD(png, info, &background) != 0) {
        picture->hasBackground = true;
        picture->backgroundRed = background->red;
        picture->backgroundGreen = background->green;
        picture->backgroundBlue = background->blue;
    }
    picture->hasPhysical =
        png_get_pHYs(png, info, &picture->pixelsPerUnitX, &picture->pixelsPerUnitY, &picture->unit) != 0;
    // For other layouts rgb stays empty, yet the result still counts as a success with its header
    // fields filled in.
    if (picture->bitDepth == 8 && picture->colorType == PNG_COLOR_TYPE_RGB && picture->interlace == 0) {
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(picture->width);
        // The vector belongs to the caller, so a jump out of a failed row read skips no
        // destructor.
        picture->rgb.resize(rowBytes * picture->height);
        for (std::uint32_t y = 0; y < picture->height; ++y) png_read_row(png, &picture->rgb[y * rowBytes], nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::uint32_t BigEndian32(const unsigned char* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           bytes[3];
}

}  // namespace

std::optional<PngPicture> ReadPng(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    PngPicture picture;
    const bool decoded = Decode(file, &picture);
    std::fclose(file);
    if (!decoded) return std::nullopt;
    return picture;
}

std::vector<std::string> ChunkTypes(const std::string& fileName) {
    std::ifstream stream(fileName, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), Signature, 8) != 0) return {};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::vector<std::string> types;
    // Each chunk: 4-byte length, 4-byte type, data, 4-byte CRC.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = BigEndian32(data + at);
        types.push_back(bytes.substr(at + 4, 4));
        // The length counts the data alone: an IHDR of 13 bytes at offset 8 puts the next chunk at
        // 8 + 12 + 13 = 33. A length reaching past the end stops the loop after its type was
        // listed.
        at += 12 + static_cast<std::size_t>(length);
    }
    return types;
}

std::optional<GrayPicture> ReadGrayPng(const std::string& fileName) {
    const auto header = ReadPng(fileName);
    if (!header) return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, fileName.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    GrayPicture picture{image.width, image.height, header->bitDepth, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // Stride 0 stands for rows without padding, which matches the size PNG_IMAGE_SIZE gave the
    // vector.
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return std::nullopt;
    return picture;
}

}  // namespace brindle::test
