#include "render/render_run.h"

#include <utility>
#include <vector>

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

}  // namespace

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
