/*
 * Steps a long packed row through many generations on several threads. PlanBandedRun chooses
 * threads, bands and the generations of a block; the constructor lays out the bands. In StepBlock
 * each band copies its own cells and a halo around them from current_, steps them on its own for
 * the whole block and writes only its own words to ending_; then the two rows are swapped. So
 * bands need one another's results only between blocks. Along the way a sink can see each
 * generation's part of a band, and the rows can be kept in rows_.
 */
#include "core/banded_run.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/available_memory.h"
#include "core/rule_kernels.h"

namespace brindle {

namespace {

constexpr std::uint64_t RowsKeptBytes = std::uint64_t{2} << 20;
constexpr int LeastBlock = 64;
constexpr int MostBlock = 1024;
// Bands a thread: a thread slowed (by another program on its core) takes
// fewer of them, and the others do not wait for it.
constexpr int BandsPerThread = 2;
// A block's generations at most a band's cells over this: the cells each
// band makes twice (as its neighbours make them too) a quarter of its own.
constexpr int HaloShare = 8;

std::size_t WordsFor(std::int64_t bits) { return static_cast<std::size_t>((bits + 63) / 64); }

// The first word of band `band` of `bands` over `words` words.
// Bands of 16 words or more start on a cache line of the rows.
std::size_t BandStart(std::size_t words, int bands, int band) {
    if (band == bands) return words;
    const std::size_t start = words * static_cast<std::size_t>(band) / static_cast<std::size_t>(bands);
    // A cache line is 8 words of 64 bits. For 100 words in 4 bands the plain starts 0, 25, 50 and
    // 75 become 0, 24, 48 and 72, and the last band takes the rest.
    return words / static_cast<std::size_t>(bands) >= 16 ? start / 8 * 8 : start;
}

// `words` words from the first cache line's start in `room`, with a line
// to spare before and after them.
std::uint64_t* OnWholeLines(std::vector<std::uint64_t>& room, std::size_t words) {
    room.assign((words + 7) / 8 * 8 + 24, 0);
    const auto address = reinterpret_cast<std::uintptr_t>(room.data());
    // Skips 8 spare words, then goes on to the next multiple of 64 bytes: for data at 16 past a
    // line it adds 8 + 6 words. The pointer leads into `room`, which must not be resized while it
    // is in use.
    return room.data() + 8 + (64 - address % 64) % 64 / 8;
}

std::uint64_t LastWordMask(int width) {
    // Gives 1 to 64: a width of 70 leaves 6 bits and the mask 0x3F. A full word of 64 is handled
    // apart, as shifting by 64 is undefined.
    const int lastBits = (width - 1) % 64 + 1;
    return lastBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lastBits) - 1;
}

}  // namespace

BandedRunPlan PlanBandedRun(int width, int threads, std::int64_t generations, std::uint64_t madeBytesPerRow,
                            bool keepRows, int narrowestBandWords) {
    BandedRunPlan plan;
    plan.keepRows = keepRows;
    plan.width = std::max(width, 1);
    const std::size_t words = WordsFor(plan.width);
    const std::size_t mostBands = std::max<std::size_t>(1, words / static_cast<std::size_t>(std::max(narrowestBandWords, 1)));
    plan.threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::clamp(threads, 1, MaxThreads)), mostBands));
    plan.bands = static_cast<int>(std::min<std::size_t>(mostBands, static_cast<std::size_t>(BandsPerThread * plan.threads)));
    // One thread gains nothing from bands, and a single band avoids making the cells between
    // neighbours twice.
    if (plan.threads == 1) plan.bands = 1;
    const std::uint64_t rowBytes = words * sizeof(std::uint64_t);
    const std::uint64_t keptRowBytes = keepRows ? rowBytes : 0;
    const std::int64_t narrowestBand = static_cast<std::int64_t>(words / static_cast<std::size_t>(plan.bands)) * 64;
    int block = MostBlock;
    const auto tooLong = [&](int generations) {
        const auto rows = static_cast<std::uint64_t>(generations);
        return rows * keptRowBytes > RowsKeptBytes || rows * madeBytesPerRow > MadeRowsRoom ||
               (plan.threads > 1 && HaloShare * std::int64_t{generations} > narrowestBand);
    };
    while (block > 1 && tooLong(block)) block = block > LeastBlock ? block - LeastBlock : block / 2;
    // A run shorter than the block needs no more than its own length; zero generations still plan
    // one.
    block = static_cast<int>(std::clamp<std::int64_t>(generations, 1, block));
    plan.blockGenerations = block;
    const std::size_t widestBand = words - BandStart(words, plan.bands, plan.bands - 1);
    const std::uint64_t bandBytes = 2 * (widestBand + 2 * WordsFor(block + 1) + 8) * sizeof(std::uint64_t);
    plan.bytes = static_cast<std::uint64_t>(block) * (keptRowBytes + madeBytesPerRow) + 2 * rowBytes +
                 static_cast<std::uint64_t>(plan.bands) * bandBytes;
    return plan;
}

std::optional<std::string> BandedRunRefusal(const BandedRunPlan& plan, std::optional<std::uint64_t> available) {
    // When the available memory is unknown, the run is not refused.
    if (!available || plan.bytes <= *available) return std::nullopt;
    return "a run of " + std::to_string(plan.width) + " cells on " + std::to_string(plan.threads) + " threads needs " +
           std::to_string(plan.bytes) + " bytes of memory (" + BytesText(plan.bytes) + ") for its blocks of " +
           std::to_string(plan.blockGenerations) + " generations, and " + std::to_string(*available) + " bytes (" +
           BytesText(*available) + ") are available";
}

std::optional<std::string> BandedRunRefusal(const BandedRunPlan& plan) {
    return BandedRunRefusal(plan, AvailableMemoryBytes());
}

int RunThreads(int width, std::int64_t generations, int asked) {
    if (asked > 0) return std::min(asked, MaxThreads);
    // Unless a thread count is asked for, threads are used only if the row is wide enough and the
    // whole run large enough; the product is taken in 64 bits so it cannot overflow an int.
    const bool large = width >= ThreadedRowCells && std::int64_t{width} * generations >= ThreadedRunCells;
    return large ? DefaultThreads() : 1;
}

BandedRun::BandedRun(const BitRing& start, int rule, const BandedRunPlan& plan)
    : plan_(plan),
      edges_(start.EdgesKind()),
      rule_(rule),
      words_(WordsFor(start.Width())),
      rows_(plan.keepRows ? OnWholeLines(rowsRoom_, static_cast<std::size_t>(plan.blockGenerations) * words_) : nullptr),
      current_(start.Words()),
      ending_(current_.size(), 0),
      team_(plan.threads) {
    if (edges_ == Edges::Open) throw std::invalid_argument("a banded run needs ends to its row");
    if (plan_.width != start.Width()) throw std::invalid_argument("the plan is for another width");
    const int width = plan_.width;
    // One cell more than the block's steps reach: the cells beside a band
    // stay exact to the block's last row.
    const int halo = static_cast<int>(WordsFor(plan_.blockGenerations + 1)) * 64;
    bands_.resize(static_cast<std::size_t>(plan_.bands));
    for (int b = 0; b < plan_.bands; ++b) {
        Band& band = bands_[static_cast<std::size_t>(b)];
        band.firstWord = BandStart(words_, plan_.bands, b);
        band.endWord = BandStart(words_, plan_.bands, b + 1);
        const int first = static_cast<int>(band.firstWord) * 64;
        const int end = std::min(static_cast<int>(band.endWord) * 64, width);
        const bool ring = edges_ == Edges::Ring;
        // The halo and the band's first cell are both multiples of 64, so the strip starts on a
        // word of the row and the band's own cells start on a word of the strip. A block of 64
        // generations needs 65 cells, hence a halo of 128.
        band.left = ring ? halo : std::min(halo, first);
        const int right = ring ? halo : std::min(halo, width - end);
        band.cells = band.left + (end - first) + right;
        // Marks a strip that reaches the row's real end, where the edge rule holds at every step.
        // A ring has no such end: its strip goes on with cells from the other side.
        band.leftIsEnd = !ring && first - band.left == 0;
        band.rightIsEnd = !ring && end + right == width;
    }
}

// The band's cells and those around it from the current row; a ring's
// outside the row from its other end.
void BandedRun::StepBand(int index, int generations, const BandSink& sink) {
    Band& band = bands_[static_cast<std::size_t>(index)];
    const std::int64_t width = plan_.width;
    const std::int64_t origin = static_cast<std::int64_t>(band.firstWord) * 64 - band.left;
    // Made on the band's own thread, so that no two threads' cells share
    // a cache line.
    const std::size_t count = WordsFor(band.cells);
    if (band.room.empty()) {
        const std::size_t lines = (count + 7) / 8 * 8;
        band.now = OnWholeLines(band.room, 2 * lines + 8);
        // Whole cache lines plus a spare one separate the two buffers, so both start on a line.
        band.next = band.now + lines + 8;
    }
    std::fill(band.now, band.now + count, 0);
    for (std::size_t w = 0; w < count; ++w) {
        const std::int64_t word = origin / 64 + static_cast<std::int64_t>(w);
        // A ring's first strip begins before cell 0 and its last runs past the row; words outside
        // the row stay 0 here and are filled by wrap.
        if (origin + static_cast<std::int64_t>(w) * 64 >= 0 && word < static_cast<std::int64_t>(words_))
            band.now[w] = current_[static_cast<std::size_t>(word)];
    }
    if (band.cells % 64 != 0) band.now[count - 1] &= (std::uint64_t{1} << (band.cells % 64)) - 1;
    const auto wrap = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t j = std::max<std::int64_t>(from, 0); j < std::min<std::int64_t>(to, band.cells); ++j) {
            // The remainder of a negative number is not positive in C++, hence the added width. In
            // a ring of 100 with a halo of 64, strip cell 0 is cell -64, which becomes 36. A halo
            // wider than the ring goes round it more than once.
            const std::int64_t wrapped = ((origin + j) % width + width) % width;
            SetPackedCell(band.now, static_cast<int>(j), PackedCell(current_.data(), static_cast<int>(wrapped)));
        }
    };
    wrap(0, -origin);
    wrap(width - origin, band.cells);
    const std::size_t own = band.endWord - band.firstWord;
    const int ownCells = std::min(static_cast<int>(band.endWord) * 64, plan_.width) - static_cast<int>(band.firstWord) * 64;
    const std::size_t ownFrom = static_cast<std::size_t>(band.left) / 64;
    const bool last = band.endWord == words_;
    const std::uint64_t lastMask = LastWordMask(plan_.width);
    std::uint64_t* now = band.now;
    std::uint64_t* next = band.next;
    const auto copyOut = [&](std::uint64_t* to) {
        // Bands own separate words, so they can write into one shared row without locking.
        std::memcpy(to + band.firstWord, now + ownFrom, own * sizeof(std::uint64_t));
        if (last) to[words_ - 1] &= lastMask;
    };
    for (int k = 0; k < generations; ++k) {
        const CellsBeyond beyond = CellsBeyondEnds(edges_, PackedCell(now, 0), PackedCell(now, band.cells - 1));
        // Where the strip is cut inside the row, 0 is read beyond it, which may be wrong. The
        // error moves in by at most one cell a step, and the halo is at least one cell wider than
        // the block has steps, so the band's own cells and the one beside each end stay exact.
        const std::uint64_t before = band.leftIsEnd && beyond.left ? 1 : 0;
        const std::uint64_t after = band.rightIsEnd && beyond.right ? 1 : 0;
        StepPackedLine(rule_, now, next, band.cells, before, after);
        std::swap(now, next);
        if (rows_ != nullptr) copyOut(rows_ + static_cast<std::size_t>(k) * words_);
        if (!sink) continue;
        // A ring's cells past its last are the next step's: kept aside
        // while the sink sees the row end there.
        std::uint64_t& lastWord = now[ownFrom + own - 1];
        const std::uint64_t kept = lastWord;
        const CellsBeyond ends = CellsBeyondEnds(edges_, PackedCell(now, 0), PackedCell(now, band.cells - 1));
        const bool left = band.leftIsEnd ? ends.left : PackedCell(now, band.left - 1);
        // Read before the mask goes on, because in a ring whose width is no multiple of 64 this
        // cell lies in the same word, just past the last cell.
        const bool right = band.rightIsEnd ? ends.right : PackedCell(now, band.left + ownCells);
        if (last) lastWord &= lastMask;
        // The words are the strip itself, which later steps overwrite, so a sink must copy what it
        // wants to keep.
        sink({index, k, band.firstWord, band.endWord, now + ownFrom, left, right});
        lastWord = kept;
    }
    // Goes to ending_ because other bands may still be copying their starting cells from current_.
    copyOut(ending_.data());
    band.now = now;
    band.next = next;
}

void BandedRun::StepBlock(int generations, const BandSink& sink) {
    // The halo and rows_ are sized for blockGenerations, so a larger request is cut to that, and
    // one below 1 still makes a step.
    generations = std::clamp(generations, 1, plan_.blockGenerations);
    team_.Share(static_cast<int>(bands_.size()),
                [&](int band) { StepBand(band, generations, sink); });
    // Only once all bands are done may the new row take the place of the one they started from.
    current_.swap(ending_);
}

BitRing BandedRun::Line() const {
    BitRing line(plan_.width, edges_);
    line.SetWords(current_);
    return line;
}

void BandedRun::ForRowRanges(int rows, const std::function<void(int first, int end)>& make) {
    const int pieces = std::min(rows, BandsPerThread * team_.Size());
    team_.Share(pieces, [&](int piece) {
        // Each piece ends where the next begins, so no row is missed or made twice: 10 rows in 4
        // pieces split at 2, 5 and 7.
        make(static_cast<int>(std::int64_t{rows} * piece / pieces),
             static_cast<int>(std::int64_t{rows} * (piece + 1) / pieces));
    });
}

}  // namespace brindle
