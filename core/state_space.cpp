#include "core/state_space.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/available_memory.h"
#include "core/basin_chains.h"

namespace brindle {
namespace {

constexpr std::uint32_t Unseen = std::numeric_limits<std::uint32_t>::max();

std::uint64_t RowsOf(int width) { return std::uint64_t{1} << width; }

std::uint64_t WordsBytes(std::uint64_t words) { return InWholePages(words * sizeof(std::uint32_t)); }

std::uint64_t LeastRotation(std::uint64_t row, int width) {
    const std::uint64_t mask = RowsOf(width) - 1;
    std::uint64_t least = row;
    for (int by = 1; by < width; ++by) least = std::min(least, ((row << by) | (row >> (width - by))) & mask);
    return least;
}

// Work done over work to do, told to a progress every 65536 units.
class Tally {
public:
    Tally(const StateSpaceProgress& progress, std::uint64_t total) : progress_(progress), total_(total) {}
    void Add(std::uint64_t work = 1) {
        const std::uint64_t before = done_;
        done_ += work;
        if (progress_ && before / 65536 != done_ / 65536) progress_(done_, total_);
    }

private:
    const StateSpaceProgress& progress_;
    std::uint64_t total_;
    std::uint64_t done_ = 0;
};

// Room for so many words, asked to come in huge pages where the system has
// them: the settling's loads land anywhere in the arrays, and a small page
// a load would miss the TLB at nearly every one.
void ReserveInHugePages(std::vector<std::uint32_t>& words, std::uint64_t size) {
    words.reserve(size);
    constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(words.data()) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(words.data() + size)) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// How many rows ahead the peeling and the settling ask for the words they
// will read (a row's successor twice as far ahead, the words at the
// successor then), so that their loads overlap instead of waiting one by
// one.
constexpr std::size_t Ahead = 16;

void Prefetch(const std::uint32_t* word) { __builtin_prefetch(word); }

void CheckShape(int width, Edges edges) {
    if (edges == Edges::Open || width < 1 || width > MaxStateSpaceWidth)
        throw std::invalid_argument("a state space needs 1 to 31 cells and edges other than open");
}

void Step(int rule, int width, Edges edges, std::vector<std::uint32_t>& successor, Tally& tally) {
    const RowStep step(rule, width, edges);
    ReserveInHugePages(successor, RowsOf(width));
    successor.resize(RowsOf(width));
    for (std::uint64_t row = 0; row < successor.size(); ++row) {
        successor[row] = static_cast<std::uint32_t>(step(row));
        tally.Add();
    }
}

// Settles every row without walks, whose steps, each waiting for the last,
// would miss the cache at nearly every row: rows no row steps to are
// peeled off, and then the rows their peeling leaves without predecessors,
// until only the cycles are left; every peeled row comes before the row it
// steps to. Each cycle is numbered; then, in the peeling's reverse order,
// every row takes its successor's basin and one more than its height.
// The predecessors are counted down while peeling and counted again after.
void Settle(StateSpace& space, Tally& tally) {
    const std::vector<std::uint32_t>& next = space.successor;
    std::vector<std::uint32_t>& left = space.predecessors;
    const std::uint64_t rows = next.size();
    {
        // The peeled rows in the order of their peeling, each written at
        // the end, which moves on only when the row is peeled: a branch
        // taken at random would stall the loads of the rows ahead.
        std::vector<std::uint32_t> peeled;
        ReserveInHugePages(peeled, rows);
        peeled.resize(rows);
        std::size_t end = 0;
        for (std::uint64_t row = 0; row < rows; ++row) {
            peeled[end] = static_cast<std::uint32_t>(row);
            end += left[row] == 0 ? 1 : 0;
        }
        for (std::size_t i = 0; i < end; ++i) {
            if (i + 2 * Ahead < end) Prefetch(&next[peeled[i + 2 * Ahead]]);
            if (i + Ahead < end) Prefetch(&left[next[peeled[i + Ahead]]]);
            const std::uint32_t row = peeled[i], to = next[row];
            peeled[end] = to;
            end += --left[to] == 0 ? 1 : 0;
            tally.Add();
        }
        tally.Add(rows - end);
        std::vector<std::uint32_t>& basin = space.basin;
        std::vector<std::uint32_t>& height = space.height;
        ReserveInHugePages(basin, rows);
        ReserveInHugePages(height, rows);
        basin.assign(rows, Unseen);
        height.assign(rows, 0);
        for (std::uint64_t row = 0; row < rows; ++row) {
            if (left[row] == 0 || basin[row] != Unseen) continue;
            const auto label = static_cast<std::uint32_t>(space.basins++);
            auto on = static_cast<std::uint32_t>(row);
            do {
                basin[on] = label;
                on = next[on];
                tally.Add();
            } while (on != row);
        }
        for (std::size_t i = end; i-- > 0;) {
            if (i >= 2 * Ahead) {
                const std::uint32_t further = peeled[i - 2 * Ahead];
                Prefetch(&next[further]);
                Prefetch(&basin[further]);
                Prefetch(&height[further]);
            }
            if (i >= Ahead) {
                const std::uint32_t ahead = next[peeled[i - Ahead]];
                Prefetch(&basin[ahead]);
                Prefetch(&height[ahead]);
            }
            const std::uint32_t row = peeled[i];
            basin[row] = basin[next[row]];
            height[row] = height[next[row]] + 1;
            tally.Add();
        }
    }
    // The basins numbered again in the order of their least rows.
    std::vector<std::uint32_t> number(space.basins, Unseen);
    std::uint32_t numbered = 0;
    for (std::uint32_t& b : space.basin) {
        if (number[b] == Unseen) number[b] = numbered++;
        b = number[b];
        tally.Add();
    }
    std::fill(left.begin(), left.end(), 0);
    for (const std::uint32_t to : next) ++left[to];
}

// The least row of every basin's cycle, on the ring of every rotation of
// its rows: the kind's name, alike for basins that are rotations of each
// other.
std::vector<std::uint32_t> KindNames(const StateSpace& space, std::vector<std::uint32_t>& periods) {
    std::vector<std::uint32_t> names(space.basins, Unseen);
    periods.assign(space.basins, 0);
    for (std::uint64_t row = 0; row < space.successor.size(); ++row) {
        const std::uint32_t b = space.basin[row];
        if (space.height[row] != 0 || names[b] != Unseen) continue;
        std::uint64_t least = row, period = 0;
        auto on = static_cast<std::uint32_t>(row);
        do {
            least = std::min(least, space.edges == Edges::Ring ? LeastRotation(on, space.width) : on);
            ++period;
            on = space.successor[on];
        } while (on != row);
        names[b] = static_cast<std::uint32_t>(least);
        periods[b] = static_cast<std::uint32_t>(period);
    }
    return names;
}

}  // namespace

// Its four arrays, and the peeled rows beside them while they are settled
// (or the basins' new numbers, after).
std::uint64_t StateSpaceBytes(int width) { return 5 * WordsBytes(RowsOf(width)); }

std::uint64_t StateSpaceKindsBytes(int width, Edges edges) {
    const std::uint64_t rows = RowsOf(width);
    // Under the identity every row is a basin: a kind's name, a period, a
    // kind and the kind of its name's basin a basin; and the kinds' figures
    // with room to sort them.
    const std::uint64_t kinds = RowClassCount(width, edges);
    return StateSpaceBytes(width) + 4 * WordsBytes(rows) + 2 * InWholePages(kinds * sizeof(BasinKind)) +
           2 * WordsBytes(kinds) + PageBytes();
}

std::uint64_t BasinStatsBytes(int width, Edges edges) { return ChainedKindsBytes(width, edges, true); }

std::optional<std::string> BasinStatsRefusal(int width, Edges edges) {
    return BasinStatsRefusal(width, edges, AvailableMemoryBytes());
}

std::optional<std::string> BasinStatsRefusal(int width, Edges edges, std::optional<std::uint64_t> available) {
    if (edges == Edges::Open)
        return std::string(
            "open edges have no end to their rows: the basin statistics need ring, dead, live or "
            "mirror edges");
    if (width < 1 || width > MaxBasinWidth)
        return "the width must be 1 to " + std::to_string(MaxBasinWidth) + " cells for the basin statistics";
    const std::uint64_t needed = BasinStatsBytes(width, edges);
    if (available && needed > *available)
        return "the basin statistics of " + std::to_string(width) + " cells takes up to " + std::to_string(needed) +
               " bytes of memory (" + std::to_string(needed >> 20) + " MB), and " + std::to_string(*available) +
               " bytes (" + std::to_string(*available >> 20) + " MB) are available";
    return std::nullopt;
}

std::uint64_t InDegreeHistogramBytes(int width) { return WordsBytes(RowsOf(width)) + PageBytes(); }

std::optional<std::string> StateSpaceRefusal(const std::string& what, int width, Edges edges, std::uint64_t needed) {
    return StateSpaceRefusal(what, width, edges, needed, AvailableMemoryBytes());
}

std::optional<std::string> StateSpaceRefusal(const std::string& what, int width, Edges edges, std::uint64_t needed,
                                             std::optional<std::uint64_t> available) {
    if (edges == Edges::Open)
        return "open edges have no end to their rows: " + what + " needs ring, dead, live or mirror edges";
    if (width < 1 || width > MaxStateSpaceWidth)
        return "the width must be 1 to " + std::to_string(MaxStateSpaceWidth) + " cells for " + what;
    if (available && needed > *available)
        return what + " of " + std::to_string(width) + " cells takes up to " + std::to_string(needed) +
               " bytes of memory (" + std::to_string(needed >> 20) + " MB), and " + std::to_string(*available) +
               " bytes (" + std::to_string(*available >> 20) + " MB) are available";
    return std::nullopt;
}

namespace {

// The state space, its work told to `tally`: each row stepped, counted,
// peeled or put on a cycle, settled and numbered.
StateSpace MakeStateSpace(int rule, int width, Edges edges, Tally& tally) {
    CheckShape(width, edges);
    StateSpace space{rule, width, edges, {}, {}, {}, {}, 0};
    Step(rule, width, edges, space.successor, tally);
    ReserveInHugePages(space.predecessors, space.successor.size());
    space.predecessors.assign(space.successor.size(), 0);
    for (const std::uint32_t next : space.successor) {
        ++space.predecessors[next];
        tally.Add();
    }
    Settle(space, tally);
    return space;
}

constexpr std::uint64_t StateSpaceWork = 5;  // passes over the rows

}  // namespace

StateSpace ComputeStateSpace(int rule, int width, Edges edges, const StateSpaceProgress& progress) {
    Tally tally(progress, StateSpaceWork * RowsOf(width));
    return MakeStateSpace(rule, width, edges, tally);
}

StateSpaceKinds KindsOfBasins(const StateSpace& space) {
    std::vector<std::uint32_t> periods;
    const std::vector<std::uint32_t> names = KindNames(space, periods);
    // A kind's first basin numbers it, in the order of the basins.
    std::vector<std::uint32_t> kindOf(space.basins, Unseen);
    std::vector<BasinKind> kinds;
    kinds.reserve(RowClassCount(space.width, space.edges));  // paged in only as used
    {
        std::vector<std::uint32_t> kindOfName;  // by the basin holding the name's row
        kindOfName.assign(space.basins, Unseen);
        for (std::uint64_t b = 0; b < space.basins; ++b) {
            std::uint32_t& kind = kindOfName[space.basin[names[b]]];
            if (kind == Unseen) {
                kind = static_cast<std::uint32_t>(kinds.size());
                BasinKind made;
                made.basin.attractor = names[b];
                made.basin.period = periods[b];
                kinds.push_back(made);
            }
            kindOf[b] = kind;
            ++kinds[kind].count;
        }
    }
    for (std::uint64_t row = 0; row < space.successor.size(); ++row) {
        Basin& basin = kinds[kindOf[space.basin[row]]].basin;
        ++basin.size;
        basin.gardens += space.predecessors[row] == 0 ? 1 : 0;
        basin.height = std::max<std::uint64_t>(basin.height, space.height[row]);
    }
    for (BasinKind& kind : kinds) {
        kind.basin.size /= kind.count;
        kind.basin.gardens /= kind.count;
    }
    std::vector<std::uint32_t> order(kinds.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t x, std::uint32_t y) { return ListedBefore(kinds[x].basin, kinds[y].basin); });
    std::vector<std::uint32_t> place(kinds.size());
    std::vector<BasinKind> sorted;
    sorted.reserve(kinds.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) {
        place[order[k]] = k;
        sorted.push_back(kinds[order[k]]);
    }
    for (std::uint32_t& kind : kindOf) kind = place[kind];
    return StateSpaceKinds{BasinField{space.rule, space.width, space.edges, std::move(sorted)}, std::move(kindOf)};
}

double ShareOfRows(const BasinKind& kind, int width) {
    return static_cast<double>(kind.basin.size) * static_cast<double>(kind.count) / static_cast<double>(RowsOf(width));
}

double GardenShare(const Basin& basin) { return static_cast<double>(basin.gardens) / static_cast<double>(basin.size); }

double MeanHeight(const Basin& basin, const BasinShape& shape) {
    return static_cast<double>(shape.heightSum) / static_cast<double>(basin.size);
}

BasinStats ComputeBasinStats(int rule, int width, Edges edges, const StateSpaceProgress& progress, int threads) {
    ChainedKinds found = ComputeChainedKinds(rule, width, edges, true, progress, threads);
    SortKinds(found.kinds, found.shapes);
    return BasinStats{BasinField{rule, width, edges, std::move(found.kinds)}, std::move(found.shapes)};
}

std::vector<std::uint64_t> InDegreeHistogram(int rule, int width, Edges edges, const StateSpaceProgress& progress) {
    CheckShape(width, edges);
    const RowStep step(rule, width, edges);
    const std::uint64_t rows = RowsOf(width);
    Tally tally(progress, 2 * rows);
    std::vector<std::uint32_t> predecessors(rows, 0);
    for (std::uint64_t row = 0; row < rows; ++row) {
        ++predecessors[step(row)];
        tally.Add();
    }
    std::vector<std::uint64_t> histogram(1, 0);
    for (const std::uint32_t count : predecessors) {
        if (count >= histogram.size()) histogram.resize(count + std::size_t{1}, 0);
        ++histogram[count];
        tally.Add();
    }
    return histogram;
}

}  // namespace brindle
