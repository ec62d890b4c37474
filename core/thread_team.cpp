#include "core/thread_team.h"

#include <sched.h>

#include <algorithm>

namespace brindle {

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
        running_ = Size() - 1;
        failure_ = nullptr;
        ++round_;
    }
    started_.notify_all();
    std::exception_ptr own;
    try {
        job(0);
    } catch (...) {
        own = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return running_ == 0; });
    job_ = nullptr;
    if (own) std::rethrow_exception(own);
    if (failure_) std::rethrow_exception(failure_);
}

void ThreadTeam::Serve(int member) {
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            started_.wait(lock, [&] { return closing_ || round_ != seen; });
            if (closing_) return;
            seen = round_;
            job = job_;
        }
        std::exception_ptr failure;
        try {
            (*job)(member);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            if (failure && !failure_) failure_ = failure;
            --running_;
        }
        finished_.notify_one();
    }
}

}  // namespace brindle
