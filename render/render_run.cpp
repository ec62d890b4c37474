#include "render/render_run.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/banded_run.h"
#include "core/bit_ring.h"
#include "core/line_engine.h"
#include "render/picture_bands.h"

namespace brindle {
namespace {

// Steps ring `steps` generations on, through whole periods once it
// repeats, telling `stepped` as `done` grows.
void StepOn(BitRing& ring, int rule, std::int64_t steps, std::int64_t& done,
            const std::function<void(std::int64_t)>& stepped) {
    const std::int64_t before = done;
    LineEngine engine(std::move(ring), rule);
    engine.StepOn(steps, {}, [&](std::int64_t count) {
        if (stepped) stepped(before + count - 1);
    });
    ring = engine.TakeLine();
    done = before + steps;
}

// A PBM's and a text's rows are made by the bands that step them; a PNG's
// are kept for its writer.
BandedRunPlan PlanOf(const RenderOptions& options, int threads) {
    const auto made = MadeRowBytes(options.format, options.width, options.zoom);
    return PlanBandedRun(options.width, threads, PictureRows(options), made.value_or(0), !made.has_value());
}

// The band's first row from `drawn`, then the rest a block at a time on the
// threads: a PBM's or a text's rows made there too, a PNG's written here.
int DrawBand(const RenderOptions& options, const BitRing& drawn, std::int64_t rows, int threads,
             BitPictureWriter& writer, std::int64_t& done, const std::function<void(std::int64_t)>& stepped) {
    if (const int cause = writer.WriteRow(drawn.Words()); cause != 0) return cause;
    if (stepped) stepped(done);
    ++done;
    BandedRun run(drawn, options.rule, PlanOf(options, threads));
    const auto made = MadeRowBytes(options.format, options.width, options.zoom);
    // Made by the bands before it is written, so never filled beforehand;
    // from a cache line's start, as the bands' parts of a row are.
    const std::size_t blockBytes = made ? *made * static_cast<std::size_t>(run.BlockGenerations()) : 0;
    const std::unique_ptr<std::uint8_t[]> room(new std::uint8_t[blockBytes + 64]);
    std::uint8_t* const bytes = room.get() + (64 - reinterpret_cast<std::uintptr_t>(room.get()) % 64) % 64;
    std::vector<std::uint64_t> row(run.WordsPerRow());
    for (std::int64_t left = rows - 1; left > 0;) {
        const int block = static_cast<int>(std::min<std::int64_t>(left, run.BlockGenerations()));
        int cause = 0;
        if (made) {
            run.StepBlock(block, [&](const BandedRun::BandRow& part) {
                MakeRowPartBytes(options.format, options.width, options.zoom, part.firstWord, part.endWord,
                                 part.words, bytes + static_cast<std::size_t>(part.k) * *made);
            });
            cause = writer.WriteMadeRows(bytes, static_cast<std::size_t>(block) * *made);
        } else {
            run.StepBlock(block);
            for (int k = 0; k < block && cause == 0; ++k) {
                row.assign(run.Row(k), run.Row(k) + run.WordsPerRow());
                cause = writer.WriteRow(row);
            }
        }
        if (cause != 0) return cause;
        done += block;
        left -= block;
        if (stepped) stepped(done - 1);
    }
    return 0;
}

}  // namespace

int RenderThreads(const RenderOptions& options) {
    const int threads = RunThreads(options.width, options.generations, options.threads);
    if (threads == 1 || options.edges == Edges::Open || options.format == BitPictureFormat::Svg) return 1;
    // A PNG is compressed in one stream on this thread, which the others
    // only wait for: more of them only when asked for.
    if (options.format == BitPictureFormat::Png && options.threads == 0) return 1;
    // A row zoomed to more than a block's room is written a pixel row at
    // a time, as one thread writes it.
    const auto made = MadeRowBytes(options.format, options.width, options.zoom);
    if (made && *made > MadeRowsRoom) return 1;
    return PlanOf(options, threads).threads;
}

std::optional<std::string> RenderMemoryRefusal(const RenderOptions& options) {
    const int threads = RenderThreads(options);
    if (threads == 1) return std::nullopt;
    return BandedRunRefusal(PlanOf(options, threads));
}

std::int64_t RenderWork(const RenderOptions& options) {
    std::int64_t work = options.generation;
    for (const RowBand& band : PictureBands(options.generation, options.generations, options.wrap))
        if (band.generation) work += *band.generation - options.generation + band.rows;
    return work;
}

int WriteRenderPicture(const RenderOptions& options, std::FILE* file,
                       const std::function<void(std::int64_t done)>& stepped) {
    const std::int64_t last = options.generation + options.generations - 1;
    BitRing ring(options.width, options.edges);
    ring.LookAhead(last);
    ring.SetCells(FirstRowCells(options.firstRow, options.width));
    BitPictureExtras extras;
    extras.grid = options.grid;
    extras.recipe = FormatRecipe(RecipeOf(options));
    const int threads = RenderThreads(options);
    const std::vector<RowBand> bands = PictureBands(options.generation, options.generations, options.wrap);
    std::int64_t done = 0;
    StepOn(ring, options.rule, options.generation, done, stepped);
    int cause = 0;
    const auto writer =
        StartBitPicture(options.format, file, options.width, PictureRows(options), options.zoom, cause, extras);
    if (!writer) return cause;
    const std::vector<std::uint64_t> dead(ring.Words().size(), 0);
    for (const RowBand& band : bands) {
        if (!band.generation) {
            for (std::int64_t row = 0; row < band.rows && cause == 0; ++row) cause = writer->WriteRow(dead);
            if (cause != 0) return cause;
            continue;
        }
        // A wrapped picture draws its later generations first: each band
        // steps on from its own copy of the first generation drawn.
        BitRing drawn = ring;
        StepOn(drawn, options.rule, *band.generation - options.generation, done, stepped);
        if (threads > 1) {
            if ((cause = DrawBand(options, drawn, band.rows, threads, *writer, done, stepped)) != 0) return cause;
            continue;
        }
        for (std::int64_t row = 0; row < band.rows; ++row) {
            if (row > 0) drawn.Step(options.rule);
            if ((cause = writer->WriteRow(drawn.Words())) != 0) return cause;
            if (stepped) stepped(done);
            ++done;
        }
    }
    return writer->Finish();
}

}  // namespace brindle
