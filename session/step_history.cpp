#include "session/step_history.h"

#include <utility>

namespace brindle {

void StepHistory::Clear() {
    first_ = count_ = 0;
    openLineBytes_ = 0;
    stroke_.reset();
}

void StepHistory::Prepare(const Automaton& automaton) {
    Clear();
    slots_.resize(automaton.cellsHigh);
    for (Entry& slot : slots_) slot.kept.words.reserve(static_cast<std::size_t>(automaton.WordsPerRow()));
}

void StepHistory::Describe(Entry& entry, const Automaton& automaton, int row) {
    entry.row = row;
    entry.generation = automaton.generation;
    entry.openLine = automaton.OpenLine();
}

std::size_t StepHistory::OpenLineBytes(const Entry& entry) { return entry.openLine ? entry.openLine->Bytes() : 0; }

void StepHistory::DropOldest() {
    openLineBytes_ -= OpenLineBytes(slots_[first_]);
    first_ = SlotAt(1);
    --count_;
}

StepHistory::Entry& StepHistory::NextSlot(std::size_t limit) {
    if (slots_.size() != limit) {
        first_ = count_ = 0;
        openLineBytes_ = 0;
        slots_.resize(limit);
    }
    if (count_ == slots_.size()) DropOldest();
    return slots_[SlotAt(count_)];
}

void StepHistory::Keep() {
    openLineBytes_ += OpenLineBytes(slots_[SlotAt(count_)]);
    ++count_;
    while (openLineBytes_ > MaxOpenLineBytes && count_ > 1) DropOldest();
}

StepHistory::StepSlot StepHistory::BeforeStep(const Automaton& automaton) {
    Entry& entry = NextSlot(automaton.cellsHigh);
    Describe(entry, automaton, automaton.NextRow());
    entry.stroke = false;
    Keep();
    return {&entry.kept, entry.flipped};
}

void StepHistory::BeginStroke(const Automaton& automaton) {
    if (!stroke_) stroke_.emplace();
    const int row = automaton.CurrentRow();
    Describe(*stroke_, automaton, row);
    stroke_->stroke = true;
    stroke_->cells.resize(static_cast<std::size_t>(automaton.GridColumns()));
    for (int x = 0; x < automaton.GridColumns(); ++x)
        stroke_->cells[static_cast<std::size_t>(x)] = automaton.Cell(x, row);
}

void StepHistory::EndStroke(const Automaton& automaton) {
    if (!stroke_) return;
    const Entry& stroke = *stroke_;
    for (int x = 0; x < automaton.GridColumns(); ++x) {
        if (automaton.Cell(x, stroke.row) != stroke.cells[static_cast<std::size_t>(x)]) {
            Entry& slot = NextSlot(automaton.cellsHigh);
            std::swap(slot, *stroke_);
            std::swap(slot.kept, stroke_->kept);  // the slot's room for a step's row stays
            Keep();
            break;
        }
    }
    stroke_.reset();
}

std::optional<StepHistory::Undone> StepHistory::Undo(Automaton& automaton) {
    stroke_.reset();
    if (count_ == 0) return std::nullopt;
    --count_;
    const Entry& entry = slots_[SlotAt(count_)];
    openLineBytes_ -= OpenLineBytes(entry);
    if (entry.stroke) {
        for (std::size_t x = 0; x < entry.cells.size(); ++x)
            automaton.SetCell(static_cast<int>(x), entry.row, entry.cells[x]);
    } else {
        automaton.RestoreRow(entry.row, entry.kept);
    }
    automaton.generation = entry.generation;
    automaton.RestoreOpenLine(entry.openLine);
    return Undone{entry.stroke ? nullptr : &entry.flipped};
}

}  // namespace brindle
