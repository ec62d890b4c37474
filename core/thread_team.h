#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brindle {

// The threads a run may use when none are asked for: the cores this process
// may run on (as taskset or a container limits them), at most
// MaxDefaultThreads; 1 when the system does not say.
int DefaultThreads();
inline constexpr int MaxDefaultThreads = 32;
// The most threads a run may be asked to use.
inline constexpr int MaxThreads = 256;

// A team of threads kept for the length of a run, so that each piece of work
// handed to it costs a wake-up, not a thread's start: the calling thread and
// Size() - 1 others. Run(job) calls job(member) once on each member, 0 on
// the calling thread, and returns when all are done; an exception thrown by
// any of them is thrown again by Run, after all are done. Between pieces
// of work the members wait a few tenths of a millisecond awake, as the next
// piece of a run comes that soon, then asleep.
class ThreadTeam {
public:
    explicit ThreadTeam(int size);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

    int Size() const { return static_cast<int>(threads_.size()) + 1; }
    void Run(const std::function<void(int member)>& job);

private:
    void Serve(int member);

    std::vector<std::jthread> threads_;
    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    const std::function<void(int)>* job_ = nullptr;
    std::atomic<std::uint64_t> round_{0};
    std::atomic<int> running_{0};
    std::atomic<bool> closing_{false};
    std::exception_ptr failure_;
};

}  // namespace brindle
