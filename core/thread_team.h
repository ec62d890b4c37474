#pragma once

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
// pieces - 1, each on whichever member takes it first, the calling thread
// among them, and returns when all are done; the first exception a piece
// throws is thrown again then. No member waits for another to start: one
// held up (by another program on its core) takes fewer pieces or none,
// and the calling thread alone would do them all. Between shares the
// members wait a few tenths of a millisecond awake, as the next share of a
// run comes that soon, then asleep.
class ThreadTeam {
public:
    explicit ThreadTeam(int size);
    ~ThreadTeam();
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

    int Size() const { return static_cast<int>(threads_.size()) + 1; }
    void Share(int pieces, const std::function<void(int piece)>& job);

private:
    // Takes and does the share's pieces while any are left; false when
    // none was left to take.
    bool TakePieces();
    void Serve();

    // The share now: its number in the high 32 bits, the next piece to
    // take in the low ones. A piece is taken by moving it on, so a member
    // late for a share can take nothing of the next by mistake.
    std::atomic<std::uint64_t> ticket_{0};
    struct Round {
        std::atomic<const std::function<void(int)>*> job{nullptr};
        std::atomic<int> pieces{0};
    };
    void Open(std::uint64_t round, const std::function<void(int)>* job, int pieces);
    // The share's job, in the slot of its number's parity: the next share
    // is written in the other while a member may still read this one.
    Round rounds_[2];
    std::atomic<int> done_{0};
    std::atomic<bool> closing_{false};
    std::mutex failureMutex_;
    std::exception_ptr failure_;
    std::vector<std::jthread> threads_;
};

}  // namespace brindle
