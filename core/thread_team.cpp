#include "core/thread_team.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace brindle {

namespace {

// How long a member looks for the next piece of work before it sleeps.
constexpr std::chrono::microseconds AwakeFor{300};

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Whether `ready` came true within AwakeFor.
template <class Ready>
bool AwaitAwake(Ready ready) {
    const auto end = std::chrono::steady_clock::now() + AwakeFor;
    for (int k = 0;; ++k) {
        if (ready()) return true;
        Pause();
        if (k % 64 == 63 && std::chrono::steady_clock::now() > end) return ready();
    }
}

}  // namespace

int DefaultThreads() {
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, MaxDefaultThreads);
}

ThreadTeam::ThreadTeam(int size) {
    const int others = std::clamp(size, 1, MaxThreads) - 1;
    threads_.reserve(static_cast<std::size_t>(others));
    for (int member = 1; member <= others; ++member) threads_.emplace_back([this, member] { Serve(member); });
}

ThreadTeam::~ThreadTeam() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    started_.notify_all();
    threads_.clear();
}

void ThreadTeam::Run(const std::function<void(int member)>& job) {
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        failure_ = nullptr;
        running_.store(Size() - 1);
        round_.fetch_add(1, std::memory_order_release);
    }
    started_.notify_all();
    std::exception_ptr own;
    try {
        job(0);
    } catch (...) {
        own = std::current_exception();
    }
    const auto done = [&] { return running_.load(std::memory_order_acquire) == 0; };
    if (!AwaitAwake(done)) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, done);
    }
    std::lock_guard lock(mutex_);
    job_ = nullptr;
    if (own) std::rethrow_exception(own);
    if (failure_) std::rethrow_exception(failure_);
}

void ThreadTeam::Serve(int member) {
    std::uint64_t seen = 0;
    for (;;) {
        const auto ready = [&] { return closing_.load() || round_.load(std::memory_order_acquire) != seen; };
        if (!AwaitAwake(ready)) {
            std::unique_lock lock(mutex_);
            started_.wait(lock, ready);
        }
        if (closing_) return;
        const std::function<void(int)>* job = nullptr;
        {
            std::lock_guard lock(mutex_);
            seen = round_.load();
            job = job_;
        }
        std::exception_ptr failure;
        try {
            (*job)(member);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (failure && !failure_) failure_ = failure;
        if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) finished_.notify_one();
    }
}

}  // namespace brindle
