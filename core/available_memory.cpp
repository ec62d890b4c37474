/*
 * Finds how much memory the system can give, rounds sizes up to whole pages and writes them out
 * for people.
 */
#include "core/available_memory.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace brindle {

std::optional<std::uint64_t> AvailableMemoryBytes() {
    std::ifstream info("/proc/meminfo");
    std::string key, unit;
    std::uint64_t kilobytes = 0;
    // Takes name, number and unit at a time; a line without a unit puts the tokens out of step,
    // which soon ends the loop and leaves the answer to the free pages.
    while (info >> key >> kilobytes >> unit)
        if (key == "MemAvailable:") return kilobytes * 1024;
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
    return std::nullopt;
}

std::uint64_t PageBytes() {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

std::uint64_t InWholePages(std::uint64_t bytes) {
    const std::uint64_t page = PageBytes();
    return (bytes + page - 1) / page * page;
}

std::string BytesText(std::uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    // Rounded up, so 1001 bytes reads "2 kB".
    if (bytes < 1000 * 1000) return std::to_string((bytes + 999) / 1000) + " kB";
    const char* units[] = {"MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1e6;
    int unit = 0;
    // Stops at the last unit, so the index stays within units.
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

}  // namespace brindle
