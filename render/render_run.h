#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "render/options.h"

namespace brindle {

// The generations a render steps and draws, for its progress: those before
// the first drawn, and for each band of a wrapped picture its generations
// from the first drawn on.
std::int64_t RenderWork(const RenderOptions& options);

// Writes the picture the options describe into an open file, its recipe
// (with the seed in the options) inside it; `stepped` is told now and then
// how much of RenderWork is done, and may throw to stop. Returns 0 or the
// errno-style cause of a failed write. The options' seed is the one used.
// The threads the picture is made on: RunThreads's for the options', or 1
// for open edges (whose line grows at each step), for an SVG, for a PNG
// unless threads are asked for, and for rows zoomed past a block's room.
int RenderThreads(const RenderOptions& options);
// Why the picture's threads would need more memory than is available, with
// the figures; none when it fits or runs on one thread.
std::optional<std::string> RenderMemoryRefusal(const RenderOptions& options);

int WriteRenderPicture(const RenderOptions& options, std::FILE* file,
                       const std::function<void(std::int64_t done)>& stepped = {});

}  // namespace brindle
