/*
 * Steps an unbounded row of two-state cells under a three-neighbour rule by building a tree of
 * shared, immutable-in-content blocks and remembering what each block becomes. SetLine and
 * SetCells build the root through Leaf and Join, both ending in Make, which hands back an existing
 * node when one already has the same content. Advance splits the step count into powers of two and
 * runs Pass for each; Pass pads the root, takes its stepped middle half from Step, and replaces
 * root_, origin_ and background_ together. A pass that runs out of room unwinds by exception,
 * after which Collect drops unreachable nodes and renumbers the rest.
 */
#include "core/memo_line.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>

#include "core/available_memory.h"
#include "core/bit_ring.h"

namespace brindle {

namespace {

// Why a pass gives up, thrown from as deep as it happens.
struct PassStopped {
    MemoLine::Stopped why;
};

// Level 7 is 128 cells. Shrink and SetLine keep the root at this level or higher, so the stepping
// code has no case for a lone leaf.
constexpr int BaseLevel = 7;  // the lowest level that steps: two leaves

// Both multipliers are odd and each xor-shift can be undone, so different keys give different
// 64-bit results. The closing shift brings high bits down, which matters because the table indexes
// by the low bits.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 31;
    x *= 0x7fb5d329728ea185ULL;
    x ^= x >> 27;
    x *= 0x81dadef4bc2dd44dULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t HashOf(int level, std::uint32_t a, std::uint32_t b) {
    // The level takes part because a leaf's a and b are raw cells: they can equal the child
    // indices of a higher node, and the two would otherwise start at the same slot.
    return Mix((std::uint64_t{a} << 32 | b) + static_cast<std::uint64_t>(level) * 0x9e3779b97f4a7c15ULL);
}

// The background `steps` generations on: with two states, every step from
// the first on repeats two steps later.
bool BackgroundAfter(int rule, bool background, std::int64_t steps) {
    const auto next = [rule](bool b) { return ((rule >> (b ? 7 : 0)) & 1) != 0; };
    if (steps <= 0) return background;
    // An even count runs two steps, not none, since the starting state need not be part of the
    // cycle. With 000 and 111 both giving live, a dead background is live after 4 steps; returning
    // it unchanged would be wrong.
    for (std::int64_t k = steps % 2 == 0 ? 2 : 1; k > 0; --k) background = next(background);
    return background;
}

}  // namespace

std::uint64_t MemoLine::StoreBytesFromEnvironment() {
    std::uint64_t fallback = DefaultStoreBytes;
    // With 2 GiB available the default is 512 MiB. The result stays between 1 MiB and
    // DefaultStoreBytes.
    if (const auto available = AvailableMemoryBytes())
        fallback = std::clamp<std::uint64_t>(*available / 4, std::uint64_t{1} << 20, DefaultStoreBytes);
    const char* text = std::getenv("BRINDLE_MEMO_BYTES");
    if (text == nullptr) return fallback;
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(text, &end, 10);
    // The text has to be a decimal number to its very end: "512M" gives the fallback, while "500"
    // is accepted and raised to 1 MiB.
    if (end == text || *end != '\0') return fallback;
    return std::max<std::uint64_t>(bytes, std::uint64_t{1} << 20);
}

// Four table slots a node is the share right after Grow: it doubles the table once nodes exceed
// half the slots, leaving about a quarter in use.
std::uint64_t MemoLine::BytesPerNode() { return sizeof(Node) + 4 * sizeof(std::uint32_t); }

// The upper limit keeps every index within 32 bits. Node 0 is a placeholder, so that index 0 can
// mean an empty table slot, a result not worked out or a uniform block not made. It and the table
// must exist before Uniform makes the first real nodes.
MemoLine::MemoLine(int rule, std::uint64_t storeBytes)
    : rule_(rule & 255), maxNodes_(std::clamp<std::uint64_t>(storeBytes / BytesPerNode(), 1024, 0xfffffff0u)) {
    // Each rule bit is spread over a whole word so that StepWords can select by it for 64 cells at
    // once. For rule 110 the masks 1, 2, 3, 5 and 6 are all ones.
    for (int k = 0; k < 8; ++k) masks_[static_cast<std::size_t>(k)] = ((rule_ >> k) & 1) ? ~std::uint64_t{0} : 0;
    nodes_.push_back({});
    table_.assign(1024, 0);
    root_ = Uniform(false, BaseLevel);
}

std::uint64_t MemoLine::StoreBytes() const {
    return nodes_.capacity() * sizeof(Node) + table_.capacity() * sizeof(std::uint32_t);
}

// Rebuilds the table from nodes_ alone and never reads the old slots; Collect relies on this. No
// two nodes are equal, so finding a free slot is enough. The size stays a power of two, as the
// masks need.
void MemoLine::Grow() {
    std::vector<std::uint32_t> table(table_.size() * 2, 0);
    const std::size_t mask = table.size() - 1;
    for (std::uint32_t i = 1; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        std::size_t at = HashOf(n.level, n.a, n.b) & mask;
        while (table[at] != 0) at = (at + 1) & mask;
        table[at] = i;
    }
    table_.swap(table);
}

// Looks a block up and appends it if it is new, so equal indices mean equal cells, which Shrink
// uses to compare whole blocks. Appending may move nodes_, so callers must copy child indices out
// before calling and not hold a Node reference across the call.
std::uint32_t MemoLine::Make(int level, std::uint32_t a, std::uint32_t b, std::uint64_t population) {
    const std::size_t mask = table_.size() - 1;
    std::size_t at = HashOf(level, a, b) & mask;
    for (; table_[at] != 0; at = (at + 1) & mask) {
        const Node& n = nodes_[table_[at]];
        if (n.level == level && n.a == a && n.b == b) return table_[at];
    }
    // The bound applies during a pass, when stop_ is set and Pass is there to catch the exception.
    // Edits, Expand and Shrink outside it may go past the bound instead of failing halfway.
    if (stop_ != nullptr && nodes_.size() >= maxNodes_) throw PassStopped{Stopped::Memory};
    // Doubling is capped near the bound, so a store of 1,000,000 nodes with a bound of 1,500,000
    // reserves 1,500,064 rather than 2,000,000.
    if (nodes_.size() == nodes_.capacity())
        nodes_.reserve(std::min<std::size_t>(std::max<std::size_t>(nodes_.size() * 2, 1024), maxNodes_ + 64));
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    Node node;
    node.a = a;
    node.b = b;
    node.population = population;
    node.level = static_cast<std::uint8_t>(level);
    nodes_.push_back(node);
    // The slot found above is still right here because Grow comes after it. Keeping at least half
    // the slots empty also guarantees that the probing loop ends.
    table_[at] = index;
    if (nodes_.size() * 2 > table_.size()) Grow();
    return index;
}

std::uint32_t MemoLine::Leaf(std::uint64_t cells) {
    return Make(LeafLevel, static_cast<std::uint32_t>(cells), static_cast<std::uint32_t>(cells >> 32),
                static_cast<std::uint64_t>(std::popcount(cells)));
}

std::uint64_t MemoLine::LeafCells(std::uint32_t leaf) const {
    return std::uint64_t{nodes_[leaf].a} | std::uint64_t{nodes_[leaf].b} << 32;
}

// Both children must be of the same level, as the new level is taken from a alone.
std::uint32_t MemoLine::Join(std::uint32_t a, std::uint32_t b) {
    return Make(nodes_[a].level + 1, a, b, nodes_[a].population + nodes_[b].population);
}

// Makes one node per level, since both halves are the same block. The level must lie from
// LeafLevel to 79, the extent of uniform_.
std::uint32_t MemoLine::Uniform(bool live, int level) {
    std::uint32_t& known = uniform_[live ? 1 : 0][static_cast<std::size_t>(level)];
    if (known != 0) return known;
    const std::uint32_t made = level == LeafLevel ? Leaf(live ? ~std::uint64_t{0} : 0)
                                                  : Join(Uniform(live, level - 1), Uniform(live, level - 1));
    uniform_[live ? 1 : 0][static_cast<std::size_t>(level)] = made;
    return made;
}

// Called once for each result actually worked out, not for remembered ones. The count runs over
// all passes of one Advance, retries included. A bound of 10 lets ten results through and throws
// on the eleventh. The stop token is looked at every 1024 results and the callback run every 4096,
// to keep the usual path cheap.
void MemoLine::Spend(const std::stop_token* stop) {
    ++work_;
    if (workBound_ >= 0 && work_ > workBound_) throw PassStopped{Stopped::Work};
    if ((work_ & 1023) == 0 && stop != nullptr && stop->stop_requested()) throw PassStopped{Stopped::Asked};
    if ((work_ & 4095) == 0 && working_ != nullptr && *working_) (*working_)();
}

// A node of two or four leaves stepped a word at a time: each step leaves
// one more cell at each end unknown, the middle half known for up to a
// quarter of the node's cells.
std::uint32_t MemoLine::StepWords(std::uint32_t node, int steps) {
    Spend(stop_);
    std::uint64_t w[4];
    int count = 0;
    Gather(node, w, count);
    // Picks the rule bit numbered 4l + 2c + r for 64 cells in parallel: h chooses by the right
    // cell, g0 and g1 by the centre, the last line by the left. With l = 1, c = 1, r = 0 the
    // outcome is masks_[6].
    const auto apply = [this](std::uint64_t l, std::uint64_t c, std::uint64_t r) {
        const auto h = [&](int k) { return (r & masks_[k + 1]) | (~r & masks_[k]); };
        const std::uint64_t g0 = (c & h(2)) | (~c & h(0));
        const std::uint64_t g1 = (c & h(6)) | (~c & h(4));
        return (l & g1) | (~l & g0);
    };
    std::uint64_t next[4];
    for (int s = 0; s < steps; ++s) {
        for (int i = 0; i < count; ++i) {
            // Bit 0 is the leftmost cell, so the left neighbours come from a shift towards the
            // high bits, with the previous word's bit 63 carried in. Results go to next, since the
            // following word still needs the old w[i].
            const std::uint64_t l = (w[i] << 1) | (i > 0 ? w[i - 1] >> 63 : 0);
            const std::uint64_t r = (w[i] >> 1) | (i + 1 < count ? w[i + 1] << 63 : 0);
            next[i] = apply(l, w[i], r);
        }
        std::copy(next, next + count, w);
    }
    // For 128 cells the middle half is cells 32 to 95: the high half of the first word and the low
    // half of the second. Zeros shifted in at the ends reach at most 32 cells inwards in 32 steps,
    // so they stop just short of it.
    if (count == 2) return Leaf((w[0] >> 32) | (w[1] << 32));
    return Join(Leaf(w[1]), Leaf(w[2]));
}

// Appends leaves from left to right at words[count], so the caller starts count at 0 and provides
// room for 2^(level - 6) words.
void MemoLine::Gather(std::uint32_t node, std::uint64_t* words, int& count) const {
    if (nodes_[node].level == LeafLevel) {
        words[count++] = LeafCells(node);
        return;
    }
    Gather(nodes_[node].a, words, count);
    Gather(nodes_[node].b, words, count);
}

// Part hands on nodes one level lower with the same j, so a descent from a large root ends here in
// Full once the level is down to j + 2, or in StepWords when j is too small for that.
std::uint32_t MemoLine::Step(std::uint32_t node, int j) {
    return j == nodes_[node].level - 2 ? Full(node) : Part(node, j);
}

// Cells 0 .. 4q of a node of level k, q = 2^(k-2): its middle half [q, 3q)
// is [q/2, 3q/2) and [3q/2, 5q/2) of its three overlapping halves, each q/2
// generations on, joined and stepped q/2 more.
std::uint32_t MemoLine::Full(std::uint32_t node) {
    // For a level 8 node, q is 64: r1, r2 and r3 are cells 32-95, 96-159 and 160-223 after 32
    // generations. Joined in pairs and stepped 32 more, they give 64-127 and 128-191, the middle
    // half after 64.
    if (nodes_[node].full != 0) return nodes_[node].full;
    std::uint32_t result;
    if (nodes_[node].level == BaseLevel) {
        result = StepWords(node, 32);
    } else {
        Spend(stop_);
        const std::uint32_t left = nodes_[node].a, right = nodes_[node].b;
        const std::uint32_t r1 = Full(left);
        const std::uint32_t r2 = Full(Join(nodes_[left].b, nodes_[right].a));
        const std::uint32_t r3 = Full(right);
        const std::uint32_t s1 = Full(Join(r1, r2));
        const std::uint32_t s2 = Full(Join(r2, r3));
        result = Join(s1, s2);
    }
    // Stored by index, as the joins above may have moved nodes_. An exception on the way leaves
    // the field 0, so no unfinished result is ever remembered.
    nodes_[node].full = result;
    return result;
}

// Fewer generations than a quarter of the node: the middle half is the
// middle halves of the two nodes [q/2, 5q/2) and [3q/2, 7q/2), each
// stepped 2^j.
std::uint32_t MemoLine::Part(std::uint32_t node, int j) {
    // There is one slot for all smaller step sizes, so a result for another j is not reused but
    // overwritten.
    if (nodes_[node].part != 0 && nodes_[node].partSteps == j) return nodes_[node].part;
    std::uint32_t result;
    if (nodes_[node].level <= BaseLevel + 1) {
        result = StepWords(node, 1 << j);
    } else {
        Spend(stop_);
        const std::uint32_t left = nodes_[node].a, right = nodes_[node].b;
        // In a level 9 node of 512 cells, p covers cells 64-319 and q 192-447. Their middle
        // halves, 128-255 and 256-383, join without gap or overlap into the wanted 128-383.
        const std::uint32_t a = nodes_[left].a, b = nodes_[left].b, c = nodes_[right].a, d = nodes_[right].b;
        const std::uint32_t x1 = Join(nodes_[a].b, nodes_[b].a);
        const std::uint32_t x2 = Join(nodes_[b].b, nodes_[c].a);
        const std::uint32_t x3 = Join(nodes_[c].b, nodes_[d].a);
        const std::uint32_t p = Join(x1, x2);
        const std::uint32_t q = Join(x2, x3);
        const std::uint32_t sp = Step(p, j);
        const std::uint32_t sq = Step(q, j);
        result = Join(sp, sq);
    }
    nodes_[node].part = result;
    nodes_[node].partSteps = static_cast<std::uint8_t>(j);
    return result;
}

void MemoLine::SetLine(const std::uint64_t* words, std::int64_t count, std::int64_t first, bool background) {
    background_ = background;
    const std::uint64_t fill = background ? ~std::uint64_t{0} : 0;
    std::vector<std::uint32_t> level;
    // An empty line still gets one leaf, all background, so that there is a block to build the
    // root from.
    const std::int64_t leaves = std::max<std::int64_t>((count + 63) / 64, 1);
    for (std::int64_t i = 0; i < leaves; ++i) {
        std::uint64_t cells = i * 64 < count ? words[i] : fill;
        const std::int64_t bits = count - i * 64;
        // With count 70 the second leaf keeps its low 6 bits from the input and takes the other 58
        // from the background. Handling bits <= 0 apart and entering only below 64 keeps the
        // shifts in range.
        if (bits < 64) cells = bits <= 0 ? fill : (cells & ((std::uint64_t{1} << bits) - 1)) | (fill << bits);
        level.push_back(Leaf(cells));
    }
    int height = LeafLevel;
    // Pairs blocks level by level, filling an odd one out with background on the right, so origin_
    // needs no adjustment. Three leaves become four, then two, then the root; a single leaf is
    // still raised to BaseLevel.
    while (level.size() > 1 || height < BaseLevel) {
        if (level.size() % 2 == 1) level.push_back(Uniform(background, height));
        std::vector<std::uint32_t> up;
        for (std::size_t i = 0; i < level.size(); i += 2) up.push_back(Join(level[i], level[i + 1]));
        level.swap(up);
        ++height;
    }
    root_ = level[0];
    origin_ = first;
    Shrink();
}

void MemoLine::SetCells(std::int64_t first, std::int64_t count, const std::uint64_t* words) {
    if (count <= 0) return;
    // Worked in 128 bits because first + count, and the root's span, can pass the 64-bit range.
    // The root must cover the whole window before WithCells, which changes nothing outside it.
    const __int128 end = static_cast<__int128>(first) + count;
    while (origin_ > first || origin_ + (static_cast<__int128>(1) << nodes_[root_].level) < end) Expand();
    root_ = WithCells(root_, origin_, first, count, words);
    Shrink();
}

// Builds new nodes along the changed paths and leaves the old ones untouched, since the same block
// may stand elsewhere in the tree. Parts the window does not meet are returned as they are, at no
// cost.
std::uint32_t MemoLine::WithCells(std::uint32_t node, __int128 at, std::int64_t first, std::int64_t count,
                                  const std::uint64_t* words) {
    const int level = nodes_[node].level;
    const __int128 end = static_cast<__int128>(first) + count;
    if (at + (static_cast<__int128>(1) << level) <= first || at >= end) return node;
    if (level == LeafLevel) {
        std::uint64_t cells = LeafCells(node);
        for (int i = 0; i < 64; ++i) {
            if (at + i < first || at + i >= end) continue;
            const auto k = static_cast<std::uint64_t>(at + i - first);
            const std::uint64_t bit = std::uint64_t{1} << i;
            cells = ((words[k / 64] >> (k % 64)) & 1) != 0 ? cells | bit : cells & ~bit;
        }
        return Leaf(cells);
    }
    const std::uint32_t a = nodes_[node].a, b = nodes_[node].b;
    const std::uint32_t left = WithCells(a, at, first, count, words);
    const std::uint32_t right = WithCells(b, at + (static_cast<__int128>(1) << (level - 1)), first, count, words);
    return Join(left, right);
}

// The nodes describe cells, which no rule change affects, so the line stays; the remembered
// results depend on the rule and must go. partSteps can stay, as a part of 0 is tested first.
void MemoLine::SetRule(int rule) {
    rule_ = rule & 255;
    for (int k = 0; k < 8; ++k) masks_[static_cast<std::size_t>(k)] = ((rule_ >> k) & 1) ? ~std::uint64_t{0} : 0;
    for (Node& node : nodes_) node.full = node.part = 0;
}

void MemoLine::SetLine(const BitRing& ring) {
    const std::int64_t count = ring.OutsideLeft() + ring.Width() + ring.OutsideRight();
    SetLine(ring.LineWords().data(), count, -ring.OutsideLeft(), ring.Background());
}

// Lowers the root while one half, or both outer quarters, are background, moving origin_ by the
// cells dropped on the left. Comparing indices is enough because equal blocks are one node. A
// level 10 root with empty outer quarters becomes level 9 and its origin moves up 256.
void MemoLine::Shrink() {
    while (nodes_[root_].level > BaseLevel) {
        const int level = nodes_[root_].level;
        const std::uint32_t a = nodes_[root_].a, b = nodes_[root_].b;
        const std::uint32_t half = Uniform(background_, level - 1), quarter = Uniform(background_, level - 2);
        if (b == half) {
            root_ = a;
        } else if (a == half) {
            root_ = b;
            origin_ += static_cast<__int128>(1) << (level - 1);
        } else if (nodes_[a].a == quarter && nodes_[b].b == quarter) {
            root_ = Join(nodes_[a].b, nodes_[b].a);
            origin_ += static_cast<__int128>(1) << (level - 2);
        } else {
            break;
        }
    }
}

// The root one level up, itself in the middle, the background each side.
void MemoLine::Expand() {
    const int level = nodes_[root_].level;
    // One level below the root, so that each half of the new root pairs a fill with half of the
    // old one. A level 7 root at 0 becomes level 8 starting at -64.
    const std::uint32_t fill = Uniform(background_, level - 1);
    const std::uint32_t a = nodes_[root_].a, b = nodes_[root_].b;
    root_ = Join(Join(fill, a), Join(b, fill));
    origin_ -= static_cast<__int128>(1) << (level - 1);
}

// A root of level K holding every cell unlike the background, put in the
// middle of one of level K + 2 with K - 1 >= j: its middle half, the
// result, holds the old root's span and 2^(K-1) cells more each side, as
// far as the line can spread in 2^j steps.
bool MemoLine::Pass(int j, const std::stop_token& stop) {
    // Example with j = 10 and a level 7 root: it grows to level 11, then by two more to 13. The
    // result is level 12, the 2048 cells of the level 11 root with 1024 on each side, just what
    // 2^10 steps can reach.
    Shrink();
    while (nodes_[root_].level - 1 < j) Expand();
    Expand();
    Expand();
    const int level = nodes_[root_].level;
    stop_ = &stop;
    // Clears stop_ on every way out, including an exception from the working callback, which is
    // not caught here. Otherwise Make would go on throwing PassStopped outside a pass, where
    // nothing catches it.
    struct Unset {
        const std::stop_token*& stop;
        ~Unset() { stop = nullptr; }
    } unset{stop_};
    try {
        const std::uint32_t result = Step(root_, j);
        // The line changes from here on, after the step has succeeded. A stopped pass leaves the
        // padded root, which holds the same cells at the same positions under the old background.
        root_ = result;
        origin_ += static_cast<__int128>(1) << (level - 2);
        background_ = BackgroundAfter(rule_, background_, std::int64_t{1} << j);
        return true;
    } catch (const PassStopped& stopped) {
        lastStop_ = stopped.why;
        return false;
    }
}

// Keeps the nodes the line is made of, in the order they were made (a
// node's children before it), and forgets every result.
void MemoLine::Collect() {
    std::vector<std::uint8_t> kept(nodes_.size(), 0);
    kept[root_] = 1;
    // Children have lower indices than their parents, so one sweep from the top marks everything
    // reachable. Leaves are left out because their a and b are cells, not indices.
    for (std::size_t i = nodes_.size(); i-- > 1;)
        if (kept[i] && nodes_[i].level > LeafLevel) kept[nodes_[i].a] = kept[nodes_[i].b] = 1;
    std::vector<std::uint32_t> moved(nodes_.size(), 0);
    std::vector<Node> nodes;
    nodes.reserve(std::min<std::size_t>(nodes_.capacity(), maxNodes_ + 64));
    nodes.push_back({});
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        if (!kept[i]) continue;
        Node node = nodes_[i];
        if (node.level > LeafLevel) {
            node.a = moved[node.a];
            node.b = moved[node.b];
        }
        // Results may point to nodes not kept, so they cannot be carried over.
        node.full = node.part = 0;
        moved[i] = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back(node);
    }
    root_ = moved[root_];
    nodes_.swap(nodes);
    // These indices belong to the old numbering; Uniform finds or makes the blocks again when
    // asked.
    uniform_ = {};
    // Finds a size with at least two slots a node, then assigns half of it because Grow doubles
    // before filling. For 3000 nodes the size is 8192, so 4096 zeros are assigned first.
    std::size_t size = 1024;
    while (size < nodes_.size() * 2) size *= 2;
    table_.assign(size / 2, 0);
    Grow();
    ++collections_;
}

std::int64_t MemoLine::Advance(std::int64_t steps, const std::stop_token& stop, std::int64_t work,
                               const std::function<void()>& working) {
    workBound_ = work;
    work_ = 0;
    lastStop_ = Stopped::No;
    working_ = &working;
    made_ = 0;
    // Counts straight into the member, so StepsMade() is right even when the callback throws out
    // of this method.
    std::int64_t& done = made_;
    // 2^j steps, halved again and again while the store cannot hold them.
    const auto run = [&](auto& self, int j) -> bool {
        if (Pass(j, stop)) {
            done += std::int64_t{1} << j;
            return true;
        }
        if (lastStop_ != Stopped::Memory) return false;
        Collect();
        if (Pass(j, stop)) {
            done += std::int64_t{1} << j;
            lastStop_ = Stopped::No;
            return true;
        }
        if (lastStop_ != Stopped::Memory || j == 0) return false;
        lastStop_ = Stopped::No;
        return self(self, j - 1) && self(self, j - 1);
    };
    // One pass per set bit, smallest first: 13 steps are passes of 1, 4 and 8. Zero or negative
    // steps make none.
    for (int j = 0; j < 63 && steps > 0; ++j) {
        if (((steps >> j) & 1) == 0) continue;
        // Checked here too, since a pass with fewer than 1024 results may never reach the check in
        // Spend.
        if (stop.stop_requested()) {
            lastStop_ = Stopped::Asked;
            break;
        }
        if (!run(run, j)) break;
    }
    workBound_ = -1;
    working_ = nullptr;
    Shrink();
    // Starts the next call with room in the store, at the price of the results remembered so far.
    if (nodes_.size() > maxNodes_ / 2) Collect();
    return done;
}

bool MemoLine::Cell(std::int64_t x) const {
    std::uint64_t word = 0;
    Cells(x, 1, &word);
    return (word & 1) != 0;
}

// Each word of the window from at most two leaves, found from the root.
void MemoLine::Cells(std::int64_t first, std::int64_t count, std::uint64_t* words) const {
    const std::uint64_t fill = background_ ? ~std::uint64_t{0} : 0;
    const int level = nodes_[root_].level;
    const __int128 leaves = static_cast<__int128>(1) << (level - LeafLevel);
    const auto leafAt = [&](__int128 index) {
        // Leaves outside the root read as background, so a window may lie partly or wholly beyond
        // the tree.
        if (index < 0 || index >= leaves) return fill;
        std::uint32_t node = root_;
        for (int l = level; l > LeafLevel; --l) {
            // The bits of the leaf index, highest first, spell the path down: 0 goes left, 1
            // right.
            const bool right = ((index >> (l - 1 - LeafLevel)) & 1) != 0;
            node = right ? nodes_[node].b : nodes_[node].a;
        }
        return LeafCells(node);
    };
    for (std::int64_t w = 0; w * 64 < count; ++w) {
        const __int128 at = static_cast<__int128>(first) + 64 * w - origin_;
        // Division rounded down, where plain / would round towards zero. For at = -1 the index is
        // -1 and the shift 63, the last cell of the leaf before the root.
        __int128 index = at >= 0 ? at / 64 : -((-at + 63) / 64);
        const int shift = static_cast<int>(at - index * 64);
        std::uint64_t word = leafAt(index) >> shift;
        // Skipped at shift 0, where the word is one whole leaf and a shift by 64 would be
        // undefined.
        if (shift > 0) word |= leafAt(index + 1) << (64 - shift);
        const std::int64_t bits = count - 64 * w;
        if (bits < 64) word &= (std::uint64_t{1} << bits) - 1;
        words[w] = word;
    }
}

WholeLine MemoLine::Measures() const {
    WholeLine line;
    const auto isBackground = [&](std::uint32_t node) {
        const int level = nodes_[node].level;
        // From level 64 on, population has wrapped and cannot tell a full block from an empty one,
        // so the search goes into the children instead.
        if (level >= 64) return false;
        const std::uint64_t size = std::uint64_t{1} << level;
        return nodes_[node].population == (background_ ? size : 0);
    };
    const int level = nodes_[root_].level;
    // A size of 2^64 or more is 0 modulo 2^64, which keeps the unsigned subtraction below
    // consistent with the wrapped population.
    const std::uint64_t size = level >= 64 ? 0 : std::uint64_t{1} << level;
    line.live = background_ ? size - nodes_[root_].population : nodes_[root_].population;
    if (line.live == 0) return line;
    const std::uint64_t fill = background_ ? ~std::uint64_t{0} : 0;
    // The first (or last) cell unlike the background within a node whose
    // first cell is at `start`; none: false.
    const auto outermost = [&](auto& self, std::uint32_t node, __int128 start, bool last, __int128& found) -> bool {
        // Skipping background blocks by their count keeps the search near a single path from root
        // to leaf.
        if (isBackground(node)) return false;
        const int l = nodes_[node].level;
        if (l == LeafLevel) {
            const std::uint64_t unlike = LeafCells(node) ^ fill;
            if (unlike == 0) return false;
            // Bit 0 is the leftmost cell, so the first difference is the lowest set bit and the
            // last the highest. For unlike = 10100 in binary these are cells 2 and 4.
            found = start + (last ? 63 - std::countl_zero(unlike) : std::countr_zero(unlike));
            return true;
        }
        const __int128 half = static_cast<__int128>(1) << (l - 1);
        if (last)
            return self(self, nodes_[node].b, start + half, true, found) ||
                   self(self, nodes_[node].a, start, true, found);
        return self(self, nodes_[node].a, start, false, found) ||
               self(self, nodes_[node].b, start + half, false, found);
    };
    __int128 left = 0, right = -1;
    if (!outermost(outermost, root_, origin_, false, left)) return WholeLine{};
    outermost(outermost, root_, origin_, true, right);
    line.left = static_cast<std::int64_t>(left);
    line.right = static_cast<std::int64_t>(right);
    return line;
}

}  // namespace brindle
