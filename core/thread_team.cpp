#include "core/thread_team.h"

#include <sched.h>

#include <algorithm>
#include <chrono>

namespace brindle {

namespace {

// How long a member looks for the next share before it sleeps.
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

constexpr std::uint64_t RoundOf(std::uint64_t ticket) { return ticket >> 32; }
constexpr int PieceOf(std::uint64_t ticket) { return static_cast<int>(ticket & 0xFFFFFFFFu); }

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
    for (int member = 0; member < others; ++member) threads_.emplace_back([this] { Serve(); });
}

ThreadTeam::~ThreadTeam() {
    closing_ = true;
    Open(RoundOf(ticket_.load()) + 1, nullptr, 0);
    threads_.clear();
}

void ThreadTeam::Open(std::uint64_t round, const std::function<void(int)>* job, int pieces) {
    rounds_[round % 2].job.store(job, std::memory_order_relaxed);
    rounds_[round % 2].pieces.store(pieces, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    ticket_.store(round << 32, std::memory_order_release);
    ticket_.notify_all();
}

void ThreadTeam::Share(int pieces, const std::function<void(int piece)>& job) {
    if (pieces <= 0) return;
    failure_ = nullptr;
    Open(RoundOf(ticket_.load()) + 1, &job, pieces);
    TakePieces();
    const auto finished = [&] { return done_.load(std::memory_order_acquire) == pieces; };
    if (!AwaitAwake(finished)) {
        for (int seen = done_.load(); seen != pieces; seen = done_.load()) done_.wait(seen);
    }
    if (failure_) std::rethrow_exception(failure_);
}

bool ThreadTeam::TakePieces() {
    bool took = false;
    std::uint64_t ticket = ticket_.load(std::memory_order_acquire);
    for (;;) {
        // The slot may already hold a later share than the ticket read:
        // then the ticket has moved on, and taking the piece fails.
        const Round& round = rounds_[RoundOf(ticket) % 2];
        const int pieces = round.pieces.load(std::memory_order_relaxed);
        if (PieceOf(ticket) >= pieces) return took;
        if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) continue;
        // The piece taken keeps its share open, and its slot as it is.
        took = true;
        const int piece = PieceOf(ticket);
        const std::function<void(int)>* job = round.job.load(std::memory_order_relaxed);
        try {
            (*job)(piece);
        } catch (...) {
            std::lock_guard lock(failureMutex_);
            if (!failure_) failure_ = std::current_exception();
        }
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == pieces) done_.notify_all();
        ticket = ticket_.load(std::memory_order_acquire);
    }
}

void ThreadTeam::Serve() {
    std::uint64_t seenRound = 0;
    while (!closing_) {
        const auto fresh = [&] { return RoundOf(ticket_.load(std::memory_order_acquire)) != seenRound; };
        if (!AwaitAwake(fresh)) {
            for (std::uint64_t ticket = ticket_.load(); RoundOf(ticket) == seenRound; ticket = ticket_.load())
                ticket_.wait(ticket);
        }
        if (closing_) return;
        seenRound = RoundOf(ticket_.load(std::memory_order_acquire));
        TakePieces();
    }
}

}  // namespace brindle
