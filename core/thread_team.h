#pragma once

#include <array>
#include <atomic>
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
// Size() - 1 others.
//
// Share(pieces, job) calls job(piece) once for each piece from 0 to
// pieces - 1 (at most MaxPieces) and returns when all are done; the first
// exception a piece throws is thrown again then. Member m (the calling
// thread is member 0) first takes pieces m, m + Size(), m + 2 Size() ...,
// so that a piece's memory stays in its member's cache from share to
// share, then any piece left. No member waits for another to start: one
// held up (by another program on its core) leaves its pieces to the
// others, and the calling thread alone would do them all. Between shares
// the members wait two milliseconds awake, as the next share of a run
// comes that soon (a sleeping core of a virtual machine may take longer
// than a block to wake), then asleep.
class ThreadTeam {
public:
    static constexpr int MaxPieces = 4 * MaxThreads;

    explicit ThreadTeam(int size);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

    int Size() const { return static_cast<int>(threads_.size()) + 1; }
    void Share(int pieces, const std::function<void(int piece)>& job);

private:
    // Takes and does pieces of share `round` while any are left.
    void TakePieces(int member, std::uint32_t round);
    bool Take(int piece, std::uint32_t round);
    void Serve(int member);
    void Open(std::uint32_t round, const std::function<void(int)>* job, int pieces);

    // The share now, counted from 1.
    std::atomic<std::uint32_t> round_{0};
    struct Round {
        std::atomic<const std::function<void(int)>*> job{nullptr};
        std::atomic<int> pieces{0};
    };
    // The share's job, in the slot of its number's parity: the next share
    // is written in the other while a member late for this one may still
    // read it.
    Round rounds_[2];
    // Each piece's share when it was last taken: a piece is free in a
    // share later than that, and a member late for a share finds every
    // piece of the next taken.
    std::array<std::atomic<std::uint32_t>, MaxPieces> taken_{};
    std::atomic<int> done_{0};
    std::atomic<bool> closing_{false};
    std::mutex failureMutex_;
    std::exception_ptr failure_;
    std::vector<std::jthread> threads_;
};

}  // namespace brindle
