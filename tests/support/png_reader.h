#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/color.h"

namespace brindle::test {

// A PNG file as libpng reads it back: the header, the bKGD and pHYs chunks,
// and for 8-bit RGB the pixels.
struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    bool hasBackground = false;
    int backgroundRed = 0, backgroundGreen = 0, backgroundBlue = 0;
    bool hasPhysical = false;
    std::uint32_t pixelsPerUnitX = 0, pixelsPerUnitY = 0;
    int unit = 0;
    std::vector<std::uint8_t> rgb;  // row after row, R G B per pixel

    ColorValue Pixel(int x, int y) const {
        const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x));
        return MakeColor(rgb[at], rgb[at + 1], rgb[at + 2]);
    }
};

// Nothing when the file is missing or libpng rejects it.
std::optional<PngPicture> ReadPng(const std::string& fileName);

// Any PNG as 8-bit grey pixels (0 black, 255 white), row after row, with
// its size; nothing when libpng cannot read it.
struct GrayPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    std::vector<std::uint8_t> pixels;
};
std::optional<GrayPicture> ReadGrayPng(const std::string& fileName);

// The chunk types in file order, walked by hand; empty when the file does not
// start with the PNG signature.
std::vector<std::string> ChunkTypes(const std::string& fileName);

}  // namespace brindle::test
