/*
 * Shares out numbered chunks of work among threads while the calling thread reports progress.
 * Workers draw chunk numbers from one atomic counter until it reaches the end or a stop flag is
 * set, and the caller joins them before it rethrows an exception or makes the last tick. With one
 * thread or at most one chunk, the caller does the work itself.
 */
#include "core/parallel_chunks.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace brindle {

int ThreadsFor(int asked) {
    if (asked > 0) return asked;
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void ForEachChunk(int threads, std::uint64_t chunks, const std::function<void(std::uint64_t chunk)>& work,
                  const std::function<void(std::uint64_t done)>& tick) {
    const auto count = static_cast<std::uint64_t>(ThreadsFor(threads));
    if (count <= 1 || chunks <= 1) {
        for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
            work(chunk);
            if (tick) tick(chunk + 1);
        }
        return;
    }
    std::atomic<std::uint64_t> next{0}, done{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr failure;
    std::uint64_t running = std::min(count, chunks);
    const auto worker = [&] {
        try {
            for (std::uint64_t chunk; !stop.load(std::memory_order_relaxed) && (chunk = next++) < chunks;) {
                work(chunk);
                done.fetch_add(1, std::memory_order_relaxed);
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
            stop = true;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        // Counted down after an exception too, as the caller waits for 0.
        if (--running == 0) finished.notify_all();
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(running));
    // The loop's bound is copied before the first thread starts, since the workers count `running`
    // down.
    for (std::uint64_t t = 0, n = running; t < n; ++t) pool.emplace_back(worker);
    std::exception_ptr told;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running != 0) {
            finished.wait_for(lock, std::chrono::milliseconds(50));
            if (!tick || told || stop) continue;
            // Ticks run unlocked, so a slow one does not hold up workers that are finishing.
            lock.unlock();
            try {
                tick(done.load(std::memory_order_relaxed));
            } catch (...) {
                told = std::current_exception();
                stop = true;
            }
            lock.lock();
        }
    }
    // The workers use this function's locals, and destroying an unjoined thread ends the program,
    // so the joins come before either rethrow.
    for (std::thread& thread : pool) thread.join();
    if (told) std::rethrow_exception(told);
    if (failure) std::rethrow_exception(failure);
    if (tick) tick(chunks);
}

}  // namespace brindle
