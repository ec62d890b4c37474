#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace brindle {

// A lock that serves its callers in the order they asked. A continuous run
// takes the lock again right after each step; with this lock a paint or a
// click waiting on the window's thread gets it next instead of starving.
class FairMutex {
public:
    void lock() {
        std::unique_lock<std::mutex> guard(mutex_);
        const std::uint64_t ticket = nextTicket_++;
        turn_.wait(guard, [&] { return nowServing_ == ticket; });
    }
    void unlock() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++nowServing_;
        }
        turn_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t nowServing_ = 0;
};

}  // namespace brindle
