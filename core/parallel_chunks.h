#pragma once

#include <cstdint>
#include <functional>

namespace brindle {

// The threads a count asks for: 0 one for every core this process may run
// on, else the count itself.
int ThreadsFor(int asked);

// Calls work(chunk) once for every chunk from 0 to chunks - 1, on up to
// `threads` threads (ThreadsFor's count; the calling thread alone when
// there is one, or one chunk), chunks taken in turn by whichever thread is
// free. `tick` is called on the calling thread alone, now and then, with
// the chunks done; when it throws, the threads stop after the chunks they
// are on and the exception goes on from here; so does the first exception
// thrown by a chunk's work.
void ForEachChunk(int threads, std::uint64_t chunks, const std::function<void(std::uint64_t chunk)>& work,
                  const std::function<void(std::uint64_t done)>& tick);

}  // namespace brindle
