#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brindle {

// Text for an open file descriptor (standard output), gathered and written
// a large block at a time. Numbers are written with std::to_chars: the same
// characters in every locale. The first failure is kept and whatever comes
// after it is dropped, so a caller may check once a line.
class BlockOutput {
public:
    explicit BlockOutput(int fd);
    BlockOutput(const BlockOutput&) = delete;
    BlockOutput& operator=(const BlockOutput&) = delete;

    void Text(std::string_view text);
    void Whole(std::int64_t number);
    // With six digits after the point, as the measures' CSV writes them.
    void Fixed6(double number);

    // Writes what is gathered; 0, or the errno-style cause of the first
    // failure.
    int Flush();
    int Failure() const { return failure_; }

private:
    // Room for `bytes` more, writing what is gathered when it is short.
    char* Room(std::size_t bytes);
    void WriteAll(const char* data, std::size_t size);

    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    int failure_ = 0;
};

}  // namespace brindle
