#pragma once

#include "core/color.h"

namespace brindle::test {

// Colours the tests paint with and look for, beside DeadColor and LiveColor.
inline constexpr ColorValue White = MakeColor(255, 255, 255);
inline constexpr ColorValue Black = MakeColor(0, 0, 0);
inline constexpr ColorValue Red = MakeColor(255, 0, 0);
inline constexpr ColorValue Teal = MakeColor(0x12, 0x80, 0xC4);

}  // namespace brindle::test
