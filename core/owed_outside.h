#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace brindle {

// Cells of one side of an open line beyond some boundary, nearest first,
// packed 64 to a word (cell j in bit j % 64 of word j / 64; the bits past
// the last cell 0); every cell past them is the line's background.
struct OutsideCells {
    std::vector<std::uint64_t> words;
    int count = 0;
};

// The cells an open line leaves out while only its next steps are looked
// at, to be made when it steps further.
//
// Stepped N generations with only its row looked at, an open line needs
// only the cells within N of the row, fewer each step: that is half the
// work of the whole line, whose ends grow a cell a step. The cells beyond,
// on each side, are a band whose inner end moves a cell towards the row
// each step; the band's next cells come from its own and from the two
// cells just inside its inner end. Those two cells on each side, and the
// rule, are all a step has to note for the bands to be made later, exactly.
//
// The right band is kept as it lies; the left one mirrored (nearest
// first), so it steps by the mirrored rule.
class OwedOutside {
public:
    // The cells beyond the boundaries when the line starts leaving them out,
    // and the background beyond those.
    OwedOutside(OutsideCells left, OutsideCells right, bool background);

    // Before each step the line makes: its rule, and the cells of the line
    // just inside each boundary, nearest the boundary last.
    struct Inside {
        bool leftFar, leftNear;    // the cells at -r + 1 and -r
        bool rightFar, rightNear;  // the cells at W + r - 2 and W + r - 1
    };
    void Note(int rule, Inside inside);

    // The steps noted and not yet made in the bands. Making them takes
    // about a band's words each, so a long deferral is made a part at a
    // time (MakeSteps), the owner looking for a stop in between.
    std::size_t StepsOwed() const { return noted_ - made_; }
    // Up to `steps` of the noted steps made in the bands.
    void MakeSteps(std::size_t steps);
    // Both bands as the steps noted make them, every step made.
    std::pair<OutsideCells, OutsideCells> Bands();

    // This copy's share of the memory: copies (as a step's history keeps
    // of a line) share the notes they have in common.
    std::size_t Bytes() const;

private:
    // The bands, made as far as step made_ of those noted, and the
    // background there.
    OutsideCells left_;
    OutsideCells right_;
    bool background_;
    std::size_t made_ = 0;
    // Per step: bit 0 the right band's far inside cell, bit 1 its near
    // one, bits 2 and 3 the same for the left band. The first noted_ are
    // this copy's; copies share them until one notes a step of its own
    // where the others have noted another, or starts afresh.
    std::shared_ptr<std::vector<std::uint8_t>> insides_ = std::make_shared<std::vector<std::uint8_t>>();
    std::size_t noted_ = 0;
    // insides_ as this copy alone may append to it.
    std::vector<std::uint8_t>& OwnInsides();
    // The rule of each step, from the step where it was first used; the
    // next of them to take, and the one the bands step by now.
    std::vector<std::pair<std::size_t, std::uint8_t>> rules_;
    std::size_t nextRule_ = 0;
    int rule_ = 0;
    std::vector<std::uint64_t> spare_;
};

}  // namespace brindle
