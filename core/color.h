#pragma once

#include <cstdint>

namespace brindle {

// A colour laid out as 0x00BBGGRR: red in the low byte, blue in bits 16..23,
// top byte zero. In memory on a little-endian machine that is the byte
// sequence R, G, B, 0.
using ColorValue = std::uint32_t;

inline constexpr ColorValue DeadColor = 0x00FFFFFF;
inline constexpr ColorValue LiveColor = 0x00000000;

constexpr ColorValue MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ColorValue{red} | (ColorValue{green} << 8) | (ColorValue{blue} << 16);
}
constexpr std::uint8_t RedOf(ColorValue c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(ColorValue c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(ColorValue c) { return static_cast<std::uint8_t>(c >> 16); }

}  // namespace brindle
