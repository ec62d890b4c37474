#pragma once

#include <cstdint>
#include <vector>

namespace brindle {

// Cell x of cells packed 64 to a word, cell x in bit x % 64 of word x / 64.
inline bool PackedCell(const std::vector<std::uint64_t>& words, int x) {
    return (words[static_cast<std::size_t>(x) / 64] >> (x % 64)) & 1u;
}

// A ring of live and dead cells packed 64 to a machine word, stepped a word
// at a time: the fast engine for everything that needs only live or dead
// (the renderer, the atlas). Cell x is bit x % 64 of word x / 64; the bits
// past the last cell are always 0. It steps exactly as Automaton steps its
// rows (proved so by the tests).
class BitRing {
public:
    explicit BitRing(int width);

    int Width() const { return width_; }
    bool Cell(int x) const { return PackedCell(words_, x); }
    void SetCell(int x, bool live);
    // Cells from 0 and 1 values, one per cell.
    void SetCells(const std::vector<std::uint8_t>& cells);
    const std::vector<std::uint64_t>& Words() const { return words_; }

    // The next generation under rule (0..255, bit k the next state of the
    // pattern k = 4 * left + 2 * centre + right).
    void Step(int rule);

private:
    int width_;
    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> next_;
};

}  // namespace brindle
