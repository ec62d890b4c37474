#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brindle {

// The memory the system can still give without swapping (MemAvailable), or
// its free pages when it does not say; none when neither is known.
std::optional<std::uint64_t> AvailableMemoryBytes();

// A size for people: "900 bytes", "4.2 MB", "512 GB" (powers of 1000,
// one decimal below ten units).
std::string BytesText(std::uint64_t bytes);

// The system's page size, and bytes rounded up to whole pages of it.
std::uint64_t PageBytes();
std::uint64_t InWholePages(std::uint64_t bytes);

}  // namespace brindle
