#include "core/thread_team.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace brindle {

namespace {

// How long a member looks for the next share before it sleeps.
constexpr std::chrono::microseconds AwakeFor{2000};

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
    closing_ = true;
    Open(round_.load() + 1, nullptr, 0);
    threads_.clear();
}

void ThreadTeam::Open(std::uint32_t round, const std::function<void(int)>* job, int pieces) {
    rounds_[round % 2].job.store(job, std::memory_order_relaxed);
    rounds_[round % 2].pieces.store(pieces, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    round_.store(round, std::memory_order_release);
    round_.notify_all();
}

void ThreadTeam::Share(int pieces, const std::function<void(int piece)>& job) {
    pieces = std::min(pieces, MaxPieces);
    if (pieces <= 0) return;
    failure_ = nullptr;
    const std::uint32_t round = round_.load() + 1;
    Open(round, &job, pieces);
    TakePieces(0, round);
    const auto finished = [&] { return done_.load(std::memory_order_acquire) == pieces; };
    if (!AwaitAwake(finished)) {
        for (int seen = done_.load(); seen != pieces; seen = done_.load()) done_.wait(seen);
    }
    if (failure_) std::rethrow_exception(failure_);
}

// A piece is taken by stamping it with the share's number; one stamped
// with it or a later one is not this share's to take. A member late for
// the share may stamp a piece of a later one with its own number: that
// share is then the one now, the piece is left to it (still stamped
// earlier than its number), and the late member takes nothing more.
bool ThreadTeam::Take(int piece, std::uint32_t round) {
    std::atomic<std::uint32_t>& stamp = taken_[static_cast<std::size_t>(piece)];
    std::uint32_t seen = stamp.load(std::memory_order_relaxed);
    while (seen < round)
        if (stamp.compare_exchange_weak(seen, round, std::memory_order_acq_rel))
            return round_.load(std::memory_order_acquire) == round;
    return false;
}

void ThreadTeam::TakePieces(int member, std::uint32_t round) {
    // The slot may already hold a later share than `round`: then every
    // piece is stamped later, and none is taken.
    const Round& slot = rounds_[round % 2];
    const int pieces = slot.pieces.load(std::memory_order_relaxed);
    const int size = Size();
    const auto doPiece = [&](int piece) {
        // The piece taken keeps its share open, and its slot as it is.
        const std::function<void(int)>* job = slot.job.load(std::memory_order_relaxed);
        try {
            (*job)(piece);
        } catch (...) {
            std::lock_guard lock(failureMutex_);
            if (!failure_) failure_ = std::current_exception();
        }
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) done_.notify_all();
    };
    for (int piece = member; piece < pieces; piece += size)
        if (Take(piece, round)) doPiece(piece);
    for (int piece = 0; piece < pieces && round_.load(std::memory_order_relaxed) == round; ++piece)
        if (piece % size != member && Take(piece, round)) doPiece(piece);
}

void ThreadTeam::Serve(int member) {
    std::uint32_t seen = 0;
    while (!closing_) {
        const auto fresh = [&] { return round_.load(std::memory_order_acquire) != seen; };
        if (!AwaitAwake(fresh)) {
            for (std::uint32_t round = round_.load(); round == seen; round = round_.load()) round_.wait(round);
        }
        if (closing_) return;
        seen = round_.load(std::memory_order_acquire);
        TakePieces(member, seen);
    }
}

}  // namespace brindle
