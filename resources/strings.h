#pragma once

// The program's string table: the menu entries, loaded by number.

namespace brindle {

inline constexpr int StringAbout = 101;
inline constexpr int StringGenerate = 102;

// The string with this number; a missing one loads as empty text.
constexpr const char* LoadString(int id) {
    switch (id) {
        case StringAbout:
            return "&About Brindle...";
        case StringGenerate:
            return "&Generate";
        default:
            return "";
    }
}

}  // namespace brindle
