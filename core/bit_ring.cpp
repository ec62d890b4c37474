#include "core/bit_ring.h"

namespace brindle {

namespace {

// The next state of 64 cells from their left neighbours, themselves and
// their right neighbours, one bit each, by the rule's truth table.
inline std::uint64_t Apply(int rule, std::uint64_t left, std::uint64_t centre, std::uint64_t right) {
    std::uint64_t next = 0;
    for (int pattern = 0; pattern < 8; ++pattern) {
        if (((rule >> pattern) & 1) == 0) continue;
        next |= ((pattern & 4) ? left : ~left) & ((pattern & 2) ? centre : ~centre) & ((pattern & 1) ? right : ~right);
    }
    return next;
}

}  // namespace

BitRing::BitRing(int width)
    : width_(width < 1 ? 1 : width), words_((static_cast<std::size_t>(width_) + 63) / 64, 0), next_(words_.size(), 0) {}

void BitRing::SetCell(int x, bool live) {
    const std::uint64_t bit = std::uint64_t{1} << (x % 64);
    std::uint64_t& word = words_[static_cast<std::size_t>(x) / 64];
    word = live ? word | bit : word & ~bit;
}

void BitRing::SetCells(const std::vector<std::uint8_t>& cells) {
    for (auto& word : words_) word = 0;
    for (int x = 0; x < width_ && x < static_cast<int>(cells.size()); ++x)
        if (cells[static_cast<std::size_t>(x)] != 0) SetCell(x, true);
}

// Word w's left neighbours are its bits moved up one, the lowest from the
// cell before it (the ring's last cell for word 0); its right neighbours its
// bits moved down one, the highest from the cell after it. The last word may
// be partial: its last cell's right neighbour is cell 0.
void BitRing::Step(int rule) {
    const std::size_t count = words_.size();
    const int lastBits = (width_ - 1) % 64 + 1;  // cells in the last word
    const std::uint64_t lastCell = Cell(width_ - 1);
    const std::uint64_t firstCell = words_[0] & 1u;
    for (std::size_t w = 0; w < count; ++w) {
        const std::uint64_t centre = words_[w];
        const std::uint64_t before = w > 0 ? words_[w - 1] >> 63 : lastCell;
        const std::uint64_t left = (centre << 1) | before;
        std::uint64_t right;
        if (w + 1 < count) {
            right = (centre >> 1) | (words_[w + 1] << 63);
        } else {
            right = (centre >> 1) | (firstCell << (lastBits - 1));
        }
        next_[w] = Apply(rule, left, centre, right);
    }
    if (lastBits < 64) next_[count - 1] &= (std::uint64_t{1} << lastBits) - 1;
    words_.swap(next_);
}

}  // namespace brindle
