#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace brindle::test {

// A figure of this process's from /proc/self/status, in bytes.
inline std::optional<std::uint64_t> StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
    return std::nullopt;
}

// The most memory the process held while `work` ran beyond what it held
// before: its resident peak, set back to the resident size first; nothing
// where the system does not tell.
template <class Work>
std::optional<std::uint64_t> ResidentPeakOf(Work work) {
    std::ofstream reset("/proc/self/clear_refs");
    if (!(reset << "5" << std::flush)) return std::nullopt;
    const auto before = StatusBytes("VmRSS");
    if (!before) return std::nullopt;
    work();
    const auto peak = StatusBytes("VmHWM");
    if (!peak) return std::nullopt;
    // Pages handed back while `work` ran (a thread's heap trimmed) leave
    // the peak below the size before: then the work held nothing beyond it.
    return *peak > *before ? *peak - *before : 0;
}

}  // namespace brindle::test
