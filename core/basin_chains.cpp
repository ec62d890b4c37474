#include "core/basin_chains.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "core/available_memory.h"
#include "core/parallel_chunks.h"
#include "core/row_bitmap.h"
#include "core/row_classes.h"

namespace brindle {
namespace {

// Slots taken at a time by a thread: whole words of every bitmap.
constexpr std::uint64_t ChunkSlots = std::uint64_t{1} << 16;
constexpr std::uint32_t Settled = std::numeric_limits<std::uint32_t>::max();

// A row class where a walk is: its slot, least row and rows.
struct Node {
    std::uint64_t slot;
    std::uint64_t least;
    std::uint64_t rows;
};

// The classes and where each steps, computed when asked.
class ClassGraph {
public:
    ClassGraph(int rule, int width, Edges edges)
        : step_(rule, width, edges), classes_(width, edges == Edges::Ring), slots_(width, edges) {}

    Node At(std::uint64_t slot) const {
        const std::uint64_t least = slots_.LeastOf(slot);
        return {slot, least, classes_.Of(least).rows};
    }
    Node Next(const Node& node) const {
        const RowClass to = classes_.Of(step_(node.least));
        return {slots_.SlotOf(to.least), to.least, to.rows};
    }
    std::uint64_t RowPeriod(std::uint64_t least, std::uint64_t classPeriod) const {
        return classes_.RowPeriod(least, classPeriod, step_);
    }
    const RowClasses& Classes() const { return classes_; }
    const ClassSlots& Slots() const { return slots_; }

private:
    RowStep step_;
    RowClasses classes_;
    ClassSlots slots_;
};

void Add(std::uint64_t& into, std::uint64_t value) {
    if (value != 0) std::atomic_ref<std::uint64_t>(into).fetch_add(value, std::memory_order_relaxed);
}

template <class T>
void Raise(T& into, T value) {
    std::atomic_ref<T> held(into);
    T old = held.load(std::memory_order_relaxed);
    while (old < value && !held.compare_exchange_weak(old, value, std::memory_order_relaxed)) {
    }
}

// What a join knows: the chain from it to the next join, and its tree (the
// classes whose walks reach it, itself left out), gathered from the chains
// that end at it. Heights are steps to the join, rows counted a row each.
struct Joins {
    explicit Joins(std::uint64_t count, bool shapes)
        : next(count),
          steps(count),
          remaining(count, 0),
          depth(count, 0),
          chainRows(count),
          treeRows(count, 0),
          gardens(count, 0) {
        if (!shapes) return;
        chainHeights.resize(count);
        chainMost.resize(count);
        treeHeights.assign(count, 0);
        inDegree.assign(count, 0);
        treeMost.assign(count, 0);
    }
    // Bytes a join, with or without shapes, and its place in two rounds of
    // settling.
    static std::uint64_t Bytes(bool shapes) {
        return 6 * sizeof(std::uint32_t) + 3 * sizeof(std::uint64_t) +
               (shapes ? 4 * sizeof(std::uint64_t) + sizeof(std::uint8_t) : 0);
    }
    static constexpr std::uint64_t Arrays = 14;

    std::vector<std::uint32_t> next;       // the join its chain ends at
    std::vector<std::uint32_t> steps;      // the chain's classes, the join's own included
    std::vector<std::uint32_t> remaining;  // chains from joins still to come in; Settled once passed on
    std::vector<std::uint32_t> depth;      // its tree's largest height
    std::vector<std::uint64_t> chainRows;  // the chain's rows, the join's own included
    std::vector<std::uint64_t> treeRows;
    std::vector<std::uint64_t> gardens;  // its tree's Gardens of Eden
    // With shapes: the chain's rows' heights above the next join and the
    // most predecessors of a row inside it; the tree's heights, the rows
    // that step to the join, and the most predecessors of a row of the tree.
    std::vector<std::uint64_t> chainHeights;
    std::vector<std::uint8_t> chainMost;
    std::vector<std::uint64_t> treeHeights;
    std::vector<std::uint64_t> inDegree;
    std::vector<std::uint64_t> treeMost;
};

// A chain followed from its first class to the join after its last.
struct Chain {
    Node last;
    Node join;
    std::uint64_t steps = 1;  // its classes
    std::uint64_t rows = 0;
    std::uint64_t heights = 0;  // its rows' steps to the join
    std::uint64_t most = 0;     // the most predecessors of a row after its first
};

// What garden chains ending at one join bring it, gathered before they are
// added, so that many chains into one join take one addition.
struct Gathered {
    std::uint64_t join = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t rows = 0, gardens = 0, heights = 0, inDegree = 0, most = 0;
    std::uint32_t depth = 0;
};

class ChainWalk {
public:
    ChainWalk(const ClassGraph& graph, std::uint64_t classCount, bool shapes)
        : graph_(graph),
          shapes_(shapes),
          classCount_(classCount),
          slots_(graph.Slots().Size()),
          classBits_(graph.Slots().EverySlot() ? 0 : slots_),
          stepped_(slots_),
          joinBits_(slots_),
          marked_(slots_) {}

    ChainedKinds Run(const BasinFieldProgress& progress, int threads);

private:
    std::uint64_t Chunks() const { return (slots_ + ChunkSlots - 1) / ChunkSlots; }

    // Calls visit(slot) for each class's slot of the chunk.
    template <class Visit>
    void ForEachClass(std::uint64_t chunk, Visit visit) const {
        const std::uint64_t begin = chunk * ChunkSlots, end = std::min(slots_, begin + ChunkSlots);
        if (graph_.Slots().EverySlot()) {
            for (std::uint64_t slot = begin; slot < end; ++slot) visit(slot);
            return;
        }
        for (std::uint64_t w = begin / 64; w * 64 < end; ++w)
            for (std::uint64_t bits = classBits_.Word(w); bits != 0; bits &= bits - 1)
                visit(w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits)));
    }

    void MarkClasses(std::uint64_t chunk);
    void MarkSteps(std::uint64_t chunk);
    // The chain starts among the slots of a word below `end`.
    std::uint64_t StartsIn(std::uint64_t word, std::uint64_t end) const;
    void FollowChains(std::uint64_t chunk, std::atomic<std::uint64_t>& marked);
    // Adds a chain to the joins: its own, from a join, or one from a Garden
    // of Eden gathered into the join it ends at.
    void Finish(const Node& first, const Chain& chain, bool join, Gathered& gathered);
    void Flush(Gathered& gathered);
    bool PassOn(std::uint64_t from, bool atomically);
    void SettleTrees(int threads);
    void GatherCycles(ChainedKinds& found, const std::function<void(std::uint64_t done)>& tick);

    const ClassGraph& graph_;
    bool shapes_;
    std::uint64_t classCount_;
    std::uint64_t slots_;
    RowBitmap classBits_;  // on the ring, the slots that are a class's
    RowBitmap stepped_;    // the classes some class steps to
    RowBitmap joinBits_;   // those more than one class steps to
    RowBitmap marked_;     // the classes the chains have passed
    std::optional<Joins> joins_;
};

void ChainWalk::MarkClasses(std::uint64_t chunk) {
    const std::uint64_t begin = chunk * ChunkSlots, end = std::min(slots_, begin + ChunkSlots);
    const std::uint64_t dense = graph_.Slots().Dense();
    graph_.Classes().ForEachLeast(begin, std::min(end, dense), [&](std::uint64_t row) { classBits_.SetAlone(row); });
    for (std::uint64_t slot = std::max(begin, dense); slot < end; ++slot) classBits_.SetAlone(slot);
}

void ChainWalk::MarkSteps(std::uint64_t chunk) {
    // The classes stepped to are marked a few classes after their words
    // are asked for, so that the marks' loads overlap.
    constexpr std::size_t Ahead = 8;
    std::uint64_t waiting[Ahead];
    std::size_t count = 0;
    // A join is only read: many classes stepping to one class share its
    // word without taking it from each other.
    const auto mark = [&](std::uint64_t to) {
        if (!joinBits_.TestNow(to) && stepped_.Mark(to)) joinBits_.Mark(to);
    };
    ForEachClass(chunk, [&](std::uint64_t slot) {
        const std::uint64_t to = graph_.Next({slot, graph_.Slots().LeastOf(slot), 0}).slot;
        joinBits_.Prefetch(to);
        stepped_.PrefetchToWrite(to);
        std::uint64_t& place = waiting[count++ % Ahead];
        if (count > Ahead) mark(place);
        place = to;
    });
    for (std::size_t i = count > Ahead ? count - Ahead : 0; i < count; ++i) mark(waiting[i % Ahead]);
}

void ChainWalk::Flush(Gathered& gathered) {
    if (gathered.join == std::numeric_limits<std::uint64_t>::max()) return;
    Joins& joins = *joins_;
    const std::uint64_t j = gathered.join;
    Add(joins.treeRows[j], gathered.rows);
    Add(joins.gardens[j], gathered.gardens);
    Raise(joins.depth[j], gathered.depth);
    if (shapes_) {
        Add(joins.treeHeights[j], gathered.heights);
        Add(joins.inDegree[j], gathered.inDegree);
        Raise(joins.treeMost[j], gathered.most);
    }
    gathered = Gathered{};
}

std::uint64_t ChainWalk::StartsIn(std::uint64_t word, std::uint64_t end) const {
    std::uint64_t classes = graph_.Slots().EverySlot() ? ~std::uint64_t{0} : classBits_.Word(word);
    if (end < (word + 1) * 64) classes &= (std::uint64_t{1} << (end % 64)) - 1;
    return classes & (~stepped_.Word(word) | joinBits_.Word(word));
}

void ChainWalk::FollowChains(std::uint64_t chunk, std::atomic<std::uint64_t>& marked) {
    const std::uint64_t begin = chunk * ChunkSlots, end = std::min(slots_, begin + ChunkSlots);
    // The chain starts of the chunk, a Garden of Eden or a join each, in order.
    std::uint64_t word = begin / 64, starts = StartsIn(word, end);
    const auto nextStart = [&](std::uint64_t& slot) {
        while (starts == 0) {
            if (++word * 64 >= end) return false;
            starts = StartsIn(word, end);
        }
        slot = word * 64 + static_cast<std::uint64_t>(std::countr_zero(starts));
        starts &= starts - 1;
        return true;
    };
    // Several chains followed in turn, each a step at a time: the next
    // class's words are asked for a step before they are read, so that
    // the chains' loads overlap.
    struct Lane {
        Node first;
        Node to;  // the class after the chain's last
        Chain chain;
        std::uint64_t placed;  // the chain's rows times their places from its first class
        bool join;
    };
    constexpr int Lanes = 8;
    Lane lanes[Lanes];
    const auto startChain = [&](Lane& lane) {
        std::uint64_t slot = 0;
        if (!nextStart(slot)) return false;
        lane.first = graph_.At(slot);
        lane.join = joinBits_.Test(slot);
        lane.chain = Chain{};
        lane.chain.last = lane.first;
        lane.chain.rows = lane.first.rows;
        lane.placed = 0;
        marked_.MarkLoosely(slot);
        lane.to = graph_.Next(lane.first);
        joinBits_.Prefetch(lane.to.slot);
        marked_.PrefetchToWrite(lane.to.slot);
        return true;
    };
    Gathered gathered;
    std::uint64_t classes = 0;
    int live = 0;
    while (live < Lanes && startChain(lanes[live])) ++live;
    while (live > 0) {
        for (int i = 0; i < live;) {
            Lane& lane = lanes[i];
            Chain& chain = lane.chain;
            const Node to = lane.to;
            if (!joinBits_.Test(to.slot)) {
                marked_.MarkLoosely(to.slot);
                chain.most = std::max(chain.most, chain.last.rows / to.rows);
                lane.placed += to.rows * chain.steps;
                ++chain.steps;
                chain.rows += to.rows;
                chain.last = to;
                lane.to = graph_.Next(to);
                joinBits_.Prefetch(lane.to.slot);
                marked_.PrefetchToWrite(lane.to.slot);
                ++i;
                continue;
            }
            chain.join = to;
            chain.heights = chain.steps * chain.rows - lane.placed;
            classes += chain.steps;
            Finish(lane.first, chain, lane.join, gathered);
            if (startChain(lane)) {
                ++i;
            } else {
                lanes[i] = lanes[--live];
            }
        }
    }
    Flush(gathered);
    marked.fetch_add(classes, std::memory_order_relaxed);
}

void ChainWalk::Finish(const Node& first, const Chain& chain, bool join, Gathered& gathered) {
    Joins& joins = *joins_;
    const std::uint64_t to = joinBits_.Rank(chain.join.slot);
    const std::uint64_t into = chain.last.rows / chain.join.rows;  // the rows stepping to each of the join's
    if (join) {
        const std::uint64_t j = joinBits_.Rank(first.slot);
        joins.next[j] = static_cast<std::uint32_t>(to);
        joins.steps[j] = static_cast<std::uint32_t>(chain.steps);
        joins.chainRows[j] = chain.rows;
        if (shapes_) {
            joins.chainHeights[j] = chain.heights;
            joins.chainMost[j] = static_cast<std::uint8_t>(chain.most);
            Add(joins.inDegree[to], into);
        }
        return;
    }
    if (gathered.join != to) {
        Flush(gathered);
        gathered.join = to;
    }
    gathered.rows += chain.rows;
    gathered.gardens += first.rows;
    gathered.depth = std::max(gathered.depth, static_cast<std::uint32_t>(chain.steps));
    gathered.heights += chain.heights;
    gathered.inDegree += into;
    gathered.most = std::max(gathered.most, chain.most);
}

// Passes a ready join's tree and chain on to the join its chain ends at,
// with atomic additions when other threads pass theirs on at once; says
// whether that made the join it ends at ready.
bool ChainWalk::PassOn(std::uint64_t from, bool atomically) {
    Joins& j = *joins_;
    j.remaining[from] = Settled;
    const std::uint64_t to = j.next[from], steps = j.steps[from];
    const std::uint64_t rows = j.treeRows[from] + j.chainRows[from];
    const auto depth = static_cast<std::uint32_t>(j.depth[from] + steps);
    const std::uint64_t heights = shapes_ ? j.treeHeights[from] + j.treeRows[from] * steps + j.chainHeights[from] : 0;
    const std::uint64_t most =
        shapes_ ? std::max({j.treeMost[from], j.inDegree[from], std::uint64_t{j.chainMost[from]}}) : 0;
    if (atomically) {
        Add(j.treeRows[to], rows);
        Add(j.gardens[to], j.gardens[from]);
        Raise(j.depth[to], depth);
        if (shapes_) {
            Add(j.treeHeights[to], heights);
            Raise(j.treeMost[to], most);
        }
        return std::atomic_ref<std::uint32_t>(j.remaining[to]).fetch_sub(1, std::memory_order_relaxed) == 1;
    }
    j.treeRows[to] += rows;
    j.gardens[to] += j.gardens[from];
    j.depth[to] = std::max(j.depth[to], depth);
    if (shapes_) {
        j.treeHeights[to] += heights;
        j.treeMost[to] = std::max(j.treeMost[to], most);
    }
    return --j.remaining[to] == 0;
}

// Every join off the cycles passes its tree and chain on once every chain
// from a join into it is in. While many joins are ready at once, a round
// of them is passed on by every thread, those it readies making the next
// round; the last, small rounds on this thread alone: the joins in order,
// each ready one passed on at once and then the joins it readies.
void ChainWalk::SettleTrees(int threads) {
    Joins& j = *joins_;
    const std::uint64_t count = j.next.size();
    for (std::uint64_t from = 0; from < count; ++from) ++j.remaining[j.next[from]];
    constexpr std::uint64_t LargeRound = std::uint64_t{1} << 16, RoundChunk = 4096;
    std::vector<std::uint32_t> round, readied;
    for (std::uint64_t from = 0; from < count; ++from)
        if (j.remaining[from] == 0) round.push_back(static_cast<std::uint32_t>(from));
    while (threads > 1 && round.size() >= LargeRound) {
        readied.resize(round.size());
        std::atomic<std::uint64_t> filled{0};
        ForEachChunk(threads, (round.size() + RoundChunk - 1) / RoundChunk,
                     [&](std::uint64_t chunk) {
                         std::uint32_t ready[RoundChunk];
                         std::uint64_t found = 0;
                         const std::uint64_t end = std::min<std::uint64_t>(round.size(), (chunk + 1) * RoundChunk);
                         for (std::uint64_t i = chunk * RoundChunk; i < end; ++i)
                             if (PassOn(round[i], true)) ready[found++] = j.next[round[i]];
                         const std::uint64_t at = filled.fetch_add(found, std::memory_order_relaxed);
                         std::copy(ready, ready + found, readied.begin() + static_cast<std::ptrdiff_t>(at));
                     },
                     {});
        readied.resize(filled.load());
        round.swap(readied);
    }
    std::vector<std::uint32_t>().swap(round);
    std::vector<std::uint32_t>().swap(readied);
    for (std::uint64_t start = 0; start < count; ++start)
        for (std::uint64_t from = start; j.remaining[from] == 0 && PassOn(from, false);) from = j.next[from];
}

// A kind of basin from its cycle's classes and the trees of its joins.
struct CycleTally {
    std::uint64_t classes = 0, cycleRows = 0, attractor = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t treeRows = 0, gardens = 0, height = 0, heights = 0, most = 1, rootRows = 0, largestTree = 1;
    // A class of the cycle.
    template <class Node>
    void Take(const Node& on) {
        ++classes;
        cycleRows += on.rows;
        attractor = std::min(attractor, on.least);
    }
};

void ChainWalk::GatherCycles(ChainedKinds& found, const std::function<void(std::uint64_t done)>& tick) {
    Joins& j = *joins_;
    const auto addKind = [&](const Node& start, const CycleTally& t) {
        BasinKind kind;
        kind.basin.period = graph_.RowPeriod(start.least, t.classes);
        kind.count = t.cycleRows / kind.basin.period;
        kind.basin.size = (t.treeRows + t.cycleRows) / kind.count;
        kind.basin.gardens = t.gardens / kind.count;
        kind.basin.height = t.height;
        kind.basin.attractor = t.attractor;
        found.kinds.push_back(kind);
        if (!shapes_) return;
        BasinShape shape;
        shape.mostPredecessors = t.most;
        shape.trees = t.rootRows / kind.count;
        shape.largestTree = t.largestTree;
        shape.heightSum = t.heights / kind.count;
        found.shapes.push_back(shape);
    };
    const auto walkCycle = [&](const Node& start) {
        CycleTally t;
        Node on = start;
        do {
            t.Take(on);
            if (joinBits_.Test(on.slot)) {
                const std::uint64_t r = joinBits_.Rank(on.slot);
                j.remaining[r] = Settled;
                t.treeRows += j.treeRows[r];
                t.gardens += j.gardens[r];
                t.height = std::max<std::uint64_t>(t.height, j.depth[r]);
                t.rootRows += on.rows;
                t.largestTree = std::max(t.largestTree, (j.treeRows[r] + on.rows) / on.rows);
                if (shapes_) {
                    t.heights += j.treeHeights[r];
                    t.most = std::max({t.most, j.inDegree[r], j.treeMost[r]});
                }
            }
            on = graph_.Next(on);
        } while (on.slot != start.slot);
        addKind(start, t);
    };
    // A class left unmarked is on a cycle without trees, unless its mark
    // was lost to another thread's in the same word: then its steps reach
    // a marked class or a join before they come back.
    const auto walkUnmarked = [&](const Node& start) {
        CycleTally t;
        Node on = start;
        do {
            t.Take(on);
            marked_.SetAlone(on.slot);
            on = graph_.Next(on);
            if (on.slot != start.slot && (marked_.Test(on.slot) || joinBits_.Test(on.slot))) return;
        } while (on.slot != start.slot);
        addKind(start, t);
    };
    // The joins left: on cycles with trees.
    std::uint64_t rank = 0;
    for (std::uint64_t w = 0; w < joinBits_.Words(); ++w) {
        for (std::uint64_t bits = joinBits_.Word(w); bits != 0; bits &= bits - 1, ++rank)
            if (j.remaining[rank] != Settled)
                walkCycle(graph_.At(w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits))));
    }
    // The classes never passed: on cycles without trees.
    for (std::uint64_t chunk = 0; chunk < Chunks(); ++chunk) {
        ForEachClass(chunk, [&](std::uint64_t slot) {
            if (!marked_.Test(slot)) walkUnmarked(graph_.At(slot));
        });
        tick(chunk + 1);
    }
}

ChainedKinds ChainWalk::Run(const BasinFieldProgress& progress, int threads) {
    const bool ring = !graph_.Slots().EverySlot();
    const std::uint64_t chunks = Chunks(), total = (ring ? 4 : 3) * slots_;
    std::uint64_t base = 0;  // the slots of the passes before
    const auto told = [&](std::uint64_t done) {
        if (progress) progress(std::min(total, base + std::min(slots_, done * ChunkSlots)), total);
    };
    const auto pass = [&](const std::function<void(std::uint64_t)>& work) {
        ForEachChunk(threads, chunks, work, told);
        base += slots_;
    };
    if (ring) pass([&](std::uint64_t chunk) { MarkClasses(chunk); });
    pass([&](std::uint64_t chunk) { MarkSteps(chunk); });
    joins_.emplace(joinBits_.MakeDirectory(), shapes_);
    std::atomic<std::uint64_t> marked{0};
    pass([&](std::uint64_t chunk) { FollowChains(chunk, marked); });
    SettleTrees(threads);
    // Room for a kind a cycle with a join and for one a class never
    // passed, reserved but paged in only as used.
    std::uint64_t room = classCount_ - marked.load();
    for (const std::uint32_t left : joins_->remaining) room += left != Settled ? 1 : 0;
    ChainedKinds found;
    found.kinds.reserve(room);
    if (shapes_) found.shapes.reserve(room);
    GatherCycles(found, told);
    return found;
}

}  // namespace
}  // namespace brindle

namespace brindle {

ChainedKinds ComputeChainedKinds(int rule, int width, Edges edges, bool shapes, const BasinFieldProgress& progress,
                                 int threads) {
    if (edges == Edges::Open || width < 1 || width > MaxBasinWidth)
        throw std::invalid_argument("basins need 1 to 32 cells and edges other than open");
    const ClassGraph graph(rule, width, edges);
    // Small fields take one thread: the others would cost more than the work.
    const std::uint64_t slots = graph.Slots().Size();
    const int used = slots <= 4 * ChunkSlots ? 1 : ThreadsFor(threads);
    ChainWalk walk(graph, RowClassCount(width, edges), shapes);
    return walk.Run(progress, used);
}

std::uint64_t ChainedKindsBytes(int width, Edges edges, bool shapes) {
    const std::uint64_t size = ClassSlots::SizeFor(width, edges);
    const std::uint64_t bitmaps = (edges == Edges::Ring ? 4 : 3) * InWholePages(RowBitmap::Bytes(size)) +
                                  InWholePages(RowBitmap::DirectoryBytes(size));
    // A join has two classes or more stepping to it, and the rest are a
    // Garden of Eden for each beyond the first, none of them on a cycle;
    // a kind has a cycle, a class at least: so the joins are at most half
    // the classes, and the joins and the kinds together at most the
    // classes.
    const std::uint64_t classes = RowClassCount(width, edges), join = Joins::Bytes(shapes);
    const std::uint64_t kind =
        sizeof(BasinKind) + (shapes ? sizeof(BasinShape) + sizeof(std::uint32_t) : 0);  // and its place, sorted
    const std::uint64_t records = join > kind ? classes / 2 * join + (classes - classes / 2) * kind : classes * kind;
    // The arrays' last pages, and the threads' stacks and buffers and the
    // program's own pages as far as the field touches them.
    const std::uint64_t overheads = (Joins::Arrays + 3) * PageBytes() + (std::uint64_t{16} << 20);
    return bitmaps + ClassSlots::Bytes(width, edges) + InWholePages(records) + overheads;
}

void SortKinds(std::vector<BasinKind>& kinds, std::vector<BasinShape>& shapes) {
    const auto before = [](const BasinKind& x, const BasinKind& y) { return ListedBefore(x.basin, y.basin); };
    if (shapes.empty()) {
        std::sort(kinds.begin(), kinds.end(), before);
        return;
    }
    // order[k]: the kind that goes to place k, then each cycle of the
    // permutation moved round in place.
    std::vector<std::uint32_t> order(kinds.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return before(kinds[x], kinds[y]); });
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        const BasinKind kind = kinds[start];
        const BasinShape shape = shapes[start];
        std::size_t place = start;
        for (;;) {
            const std::size_t from = order[place];
            order[place] = static_cast<std::uint32_t>(place);
            if (from == start) {
                kinds[place] = kind;
                shapes[place] = shape;
                break;
            }
            kinds[place] = kinds[from];
            shapes[place] = shapes[from];
            place = from;
        }
    }
}

}  // namespace brindle
