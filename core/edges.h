#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brindle {

// What a step reads beyond the ends of a row of W cells, columns 0 .. W-1:
// - Ring: column W-1 is left of column 0 and column 0 right of column W-1;
// - Dead, Live: a dead or a live cell beyond each end;
// - Mirror: beyond each end a copy of the end cell itself;
// - Open: the row is the middle of an unbounded line whose cells outside
//   the W columns start dead and then follow the rule like any other.
enum class Edges { Ring, Dead, Live, Mirror, Open };

inline constexpr std::array<Edges, 5> AllEdges{Edges::Ring, Edges::Dead, Edges::Live, Edges::Mirror, Edges::Open};

// "ring", "dead", "live", "mirror", "open".
constexpr std::string_view EdgesName(Edges edges) {
    constexpr std::string_view names[] = {"ring", "dead", "live", "mirror", "open"};
    return names[static_cast<int>(edges)];
}

// The cells a step reads left of column 0 and right of column W-1, from
// the row's first and last cells, for any edges but open (whose cells
// beyond are the line's own).
struct CellsBeyond {
    bool left = false;
    bool right = false;
};
constexpr CellsBeyond CellsBeyondEnds(Edges edges, bool first, bool last) {
    switch (edges) {
        case Edges::Ring:
            return {last, first};
        case Edges::Live:
            return {true, true};
        case Edges::Mirror:
            return {first, last};
        case Edges::Dead:
        case Edges::Open:
            break;
    }
    return {};
}

constexpr std::optional<Edges> ParseEdges(std::string_view name) {
    for (const Edges edges : AllEdges)
        if (EdgesName(edges) == name) return edges;
    return std::nullopt;
}

}  // namespace brindle
