#pragma once

#include <cstdint>
#include <string>

namespace brindle {

// A rectangle to export and the file to write it to. Each exporter says how
// it reads the four numbers.
struct RegionSpec {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string fileName;
};

}  // namespace brindle
