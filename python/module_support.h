#pragma once

// What every part of brindle._core shares: Ctrl+C while the GIL is let go,
// the checks of a rule, edges and a row, and the refusal of what would not
// fit.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "core/available_memory.h"
#include "core/edges.h"
#include "core/predecessors.h"

namespace py = pybind11;

namespace brindle {

// Raised, with Python's own error set, when Ctrl+C stopped the work.
struct Interrupted {};

// Looks for Ctrl+C at most every 50 ms: takes the GIL, lets Python run its
// signal handlers, and stops the work when one raised.
class InterruptCheck {
public:
    void operator()() {
        const auto now = std::chrono::steady_clock::now();
        if (now < next_) return;
        next_ = now + std::chrono::milliseconds(50);
        py::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0) throw Interrupted{};
    }

private:
    std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

// Runs `work` without the GIL, handing it an InterruptCheck to call now and
// then: Ctrl+C stops it with KeyboardInterrupt.
template <class Work>
decltype(auto) WithoutTheGil(Work&& work) {
    try {
        py::gil_scoped_release free;
        InterruptCheck check;
        return work(check);
    } catch (const Interrupted&) {
        throw py::error_already_set();
    }
}

inline void RefuseUnlessItFits(std::uint64_t bytes, const std::string& what) {
    const auto available = AvailableMemoryBytes();
    if (available && bytes > *available)
        throw py::value_error(what + " needs " + std::to_string(bytes) + " bytes, and " + std::to_string(*available) +
                              " are free");
}

// The package hands rows over as uint8 arrays of 0 and 1, checked there;
// checked again here all the same.
inline CellRow RowOf(const py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>& cells) {
    if (cells.ndim() != 1 || cells.size() == 0) throw py::value_error("row must be a non-empty row of 0 and 1");
    CellRow row(cells.data(), cells.data() + cells.size());
    for (const std::uint8_t cell : row)
        if (cell > 1) throw py::value_error("row must hold only 0 and 1");
    return row;
}

inline Edges EdgesOf(const std::string& name) {
    const auto edges = ParseEdges(name);
    if (!edges) throw py::value_error("edges must be ring, dead, live, mirror or open, not '" + name + "'");
    return *edges;
}

inline int RuleOf(int rule) {
    if (rule < 0 || rule > 255)
        throw py::value_error("rule must be a whole number from 0 to 255, not " + std::to_string(rule));
    return rule;
}

// Edges whose rows end: all but open.
inline Edges EndedEdgesOf(const std::string& name) {
    const Edges edges = EdgesOf(name);
    if (edges == Edges::Open)
        throw py::value_error("open edges have no end to their rows: use ring, dead, live or mirror");
    return edges;
}

}  // namespace brindle
