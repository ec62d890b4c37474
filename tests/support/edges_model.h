#pragma once

#include <cstdint>
#include <vector>

#include "core/edges.h"

namespace brindle::test {

// The definitions, cell by cell. Open edges: a line that grows by a cell at
// each end every generation, beyond which every cell is in the state a
// dead cell among dead ones has reached by then.
class EdgesModel {
public:
    EdgesModel(std::vector<std::uint8_t> row, Edges edges) : line_(std::move(row)), edges_(edges) {}

    void Step(int rule) {
        const auto next = [rule](bool l, bool c, bool r) -> std::uint8_t { return (rule >> (4 * l + 2 * c + r)) & 1; };
        const int width = static_cast<int>(line_.size());
        if (edges_ == Edges::Open) {
            std::vector<std::uint8_t> grown(line_.size() + 2);
            const auto at = [&](int x) -> bool { return x >= 0 && x < width ? line_[x] != 0 : background_; };
            for (int x = 0; x < width + 2; ++x) grown[x] = next(at(x - 2), at(x - 1), at(x));
            line_.swap(grown);
            background_ = next(background_, background_, background_);
            ++grown_;
            return;
        }
        std::vector<std::uint8_t> stepped(line_.size());
        for (int x = 0; x < width; ++x) {
            const auto outside = [&](bool leftSide) -> bool {
                switch (edges_) {
                    case Edges::Ring:
                        return line_[leftSide ? width - 1 : 0];
                    case Edges::Dead:
                        return false;
                    case Edges::Live:
                        return true;
                    case Edges::Mirror:
                        return line_[leftSide ? 0 : width - 1];
                    case Edges::Open:
                        break;
                }
                return false;
            };
            const bool left = x > 0 ? line_[x - 1] != 0 : outside(true);
            const bool right = x + 1 < width ? line_[x + 1] != 0 : outside(false);
            stepped[x] = next(left, line_[x] != 0, right);
        }
        line_.swap(stepped);
    }
    // Column x of the shown row.
    bool Cell(int x) const { return line_[grown_ + x] != 0; }
    void FlipCell(int x) { line_[grown_ + x] ^= 1; }

private:
    std::vector<std::uint8_t> line_;
    Edges edges_;
    bool background_ = false;
    int grown_ = 0;
};

}  // namespace brindle::test
