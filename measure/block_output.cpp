#include "measure/block_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace brindle {

namespace {

constexpr std::size_t BlockBytes = std::size_t{1} << 18;
// The longest number written: a 64-bit whole number, or a double of up to
// 309 digits before the point and 6 after it.
constexpr std::size_t NumberBytes = 330;

}  // namespace

BlockOutput::BlockOutput(int fd) : fd_(fd), buffer_(BlockBytes) {}

char* BlockOutput::Room(std::size_t bytes) {
    if (buffer_.size() - used_ < bytes) {
        WriteAll(buffer_.data(), used_);
        used_ = 0;
        if (buffer_.size() < bytes) buffer_.resize(bytes);
    }
    return buffer_.data() + used_;
}

void BlockOutput::Text(std::string_view text) {
    if (failure_ != 0) return;
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
}

void BlockOutput::Whole(std::int64_t number) {
    if (failure_ != 0) return;
    char* at = Room(NumberBytes);
    used_ += static_cast<std::size_t>(std::to_chars(at, at + NumberBytes, number).ptr - at);
}

void BlockOutput::Fixed6(double number) {
    if (failure_ != 0) return;
    char* at = Room(NumberBytes);
    used_ += static_cast<std::size_t>(std::to_chars(at, at + NumberBytes, number, std::chars_format::fixed, 6).ptr - at);
}

int BlockOutput::Flush() {
    if (failure_ == 0) WriteAll(buffer_.data(), used_);
    used_ = 0;
    return failure_;
}

// Short writes go on from where they stopped; a descriptor left
// non-blocking by whoever opened it is waited for.
void BlockOutput::WriteAll(const char* data, std::size_t size) {
    while (size > 0 && failure_ == 0) {
        const ssize_t written = write(fd_, data, size);
        if (written >= 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd_, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            failure_ = errno;
        }
    }
}

}  // namespace brindle
