/*
 * Keeps what steps and paint strokes overwrite, in a ring of as many entries as the grid has rows,
 * so that Undo can put them back newest first. BeforeStep must run before the automaton steps, as
 * it copies the state the step is about to change; a stroke is bracketed by BeginStroke and
 * EndStroke. On open edges copies of the unbounded line are costly, so some entries leave theirs
 * out, and LineBefore makes it again by stepping an older copy with the rules noted since. Keep
 * and DropOldest hold the copies to a byte budget, dropping old entries when it is passed.
 */
#include "session/step_history.h"

#include <algorithm>
#include <utility>

namespace brindle {

void StepHistory::Clear() {
    // Forget lets the lines go but leaves the row buffers in their slots for later entries to
    // fill.
    for (std::size_t k = 0; k < count_; ++k) Forget(slots_[SlotAt(k)]);
    first_ = count_ = 0;
    openLineBytes_ = 0;
    sinceLine_ = 0;
    lineToStepOn_ = strokeSinceLine_ = false;
    stroke_.reset();
}

void StepHistory::Prepare(const Automaton& automaton) {
    Clear();
    slots_.resize(automaton.cellsHigh);
    for (Entry& slot : slots_) slot.kept.words.reserve(static_cast<std::size_t>(automaton.WordsPerRow()));
}

// Counts capacities rather than sizes, over all slots and not just those in use, since emptied
// slots hold on to their buffers.
std::size_t StepHistory::Bytes() const {
    std::size_t bytes = slots_.capacity() * sizeof(Entry);
    for (const Entry& slot : slots_)
        bytes += slot.kept.words.capacity() * sizeof(std::uint64_t) +
                 (slot.kept.colours.capacity() + slot.cells.capacity()) * sizeof(ColorValue) +
                 slot.flipped.overwrittenDifference.capacity() * sizeof(std::uint64_t) + OpenLineBytes(slot);
    return bytes;
}

// A step's line is kept as the step reads it, its row the grid's (painted
// cells included), so that stepping it on from here needs nothing else.
void StepHistory::Describe(Entry& entry, const Automaton& automaton, int row, bool keepLine) {
    entry.row = row;
    entry.generation = automaton.generation;
    // Set only where there is a line to leave out. On other edges it stays false with openLine
    // empty, which tells "has no line" from "has one that must be made again".
    entry.lineLeftOut = automaton.OpenLine().has_value() && !keepLine;
    if (entry.lineLeftOut)
        entry.openLine.reset();
    else
        entry.openLine = automaton.OpenLine();
}

std::size_t StepHistory::OpenLineBytes(const Entry& entry) {
    return (entry.openLine ? entry.openLine->Bytes() : 0) +
           (entry.flipped.flipped ? entry.flipped.flipped->Bytes() : 0);
}

void StepHistory::Forget(Entry& entry) {
    entry.openLine.reset();
    entry.flipped.flipped.reset();
    entry.lineBytes = 0;
}

// An entry that left its line out cannot be undone once the one it steps
// on from is gone: those go with it (all but the newest).
void StepHistory::DropOldest() {
    // With entries kept, left out, left out, kept, left out, one call drops the first three. The
    // newest is spared because Keep can call this just before BeforeStep hands that entry to the
    // step.
    do {
        openLineBytes_ -= slots_[first_].lineBytes;
        Forget(slots_[first_]);
        first_ = SlotAt(1);
        --count_;
    } while (count_ > 1 && slots_[first_].lineLeftOut);
}

StepHistory::Entry& StepHistory::NextSlot(std::size_t limit) {
    // Rows kept for a grid of another height are of no use to this one, so the history starts
    // again.
    if (slots_.size() != limit) {
        Clear();
        slots_.resize(limit);
    }
    if (count_ == slots_.size()) DropOldest();
    return slots_[SlotAt(count_)];
}

void StepHistory::Keep() {
    // The slot NextSlot gave out, found again because count_ has not moved since. It becomes part
    // of the history here, so each NextSlot needs its Keep before the next one.
    Entry& entry = slots_[SlotAt(count_)];
    entry.lineBytes = OpenLineBytes(entry);
    openLineBytes_ += entry.lineBytes;
    ++count_;
    // Notes how the next entry may get its line: from this copy, from an older one a step further
    // back, or, with no line here, from none, so that a later step on open edges keeps its own.
    if (entry.openLine) {
        sinceLine_ = 0;
        lineToStepOn_ = true;
        strokeSinceLine_ = entry.stroke;
    } else if (entry.lineLeftOut) {
        ++sinceLine_;
    } else {
        lineToStepOn_ = false;
    }
    // A newest line larger than a third of budget_ raises the limit for this pass: with budget_ at
    // 400 bytes and a line of 500, 1500 may stay.
    const std::size_t budget = std::max(budget_, 3 * entry.lineBytes);
    while (openLineBytes_ > budget && count_ > 1) DropOldest();
}

// The step fills in the flipped run's part after Keep has counted the entry, so its bytes are
// taken again before another entry joins.
void StepHistory::CountNewest() {
    if (count_ == 0) return;
    Entry& newest = slots_[SlotAt(count_ - 1)];
    openLineBytes_ -= newest.lineBytes;
    newest.lineBytes = OpenLineBytes(newest);
    openLineBytes_ += newest.lineBytes;
}

// Lines are kept every so many steps that the history's H entries keep
// as many as the budget holds.
bool StepHistory::KeepsLine(const Automaton& automaton) const {
    const auto& line = automaton.OpenLine();
    // A stroke changes cells in a way no rule reproduces, so a line from before it cannot be
    // stepped past it and the next step keeps a copy.
    if (!line || !lineToStepOn_ || strokeSinceLine_) return true;
    const std::size_t copies = std::max<std::size_t>(3, budget_ / std::max<std::size_t>(1, line->Bytes()));
    // The entries divided by copies - 1, rounded up; copies is at least 3, so the divisor is never
    // 0. With 100 entries and room for 4 copies the spacing is (100 + 2) / 3 = 34: 33 steps leave
    // their line out between two that keep it.
    const std::size_t spacing = (slots_.size() + copies - 2) / (copies - 1);
    return sinceLine_ + 1 >= spacing;
}

StepHistory::StepSlot StepHistory::BeforeStep(const Automaton& automaton) {
    CountNewest();
    budget_ = 4 * static_cast<std::size_t>(automaton.GridColumns()) * static_cast<std::size_t>(automaton.GridRows()) *
              sizeof(ColorValue);
    const bool keepLine = KeepsLine(automaton);
    Entry& entry = NextSlot(automaton.cellsHigh);
    Describe(entry, automaton, automaton.NextRow(), keepLine);
    if (entry.openLine) entry.openLine->SetRowWords(automaton.RowWords(automaton.CurrentRow()));
    // LineBefore steps by this rule later, when the automaton may have another. The stroke mark is
    // cleared because the slot may have held a stroke before.
    entry.rule = automaton.Rule();
    entry.stroke = false;
    Keep();
    return {&entry.kept, entry.flipped};
}

// The row is copied aside without taking a slot, so a stroke that changes nothing costs the
// history no entry.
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
            CountNewest();
            Entry& slot = NextSlot(automaton.cellsHigh);
            // From here on the reference stroke names the slot's former contents, so the loop has
            // to end with this one entry.
            std::swap(slot, *stroke_);
            std::swap(slot.kept, stroke_->kept);  // the slot's room for a step's row stays
            Keep();
            break;
        }
    }
    stroke_.reset();
}

// The line as it stood before entry k: back to the nearest entry that did not leave its line out,
// then forward by the rules from there. With 4 kept and 5 and 6 left out, LineBefore(6) steps the
// copy by the rules of 4 and 5. None when no copy is left to start from.
std::optional<BitRing> StepHistory::LineBefore(std::size_t k) const {
    std::size_t from = k;
    while (slots_[SlotAt(from)].lineLeftOut) {
        if (from == 0) return std::nullopt;
        --from;
    }
    std::optional<BitRing> line = slots_[SlotAt(from)].openLine;
    if (!line) return std::nullopt;
    for (; from < k; ++from) line->Step(slots_[SlotAt(from)].rule);
    return line;
}

// Works out afresh, after an undo, what Keep tracks as entries arrive, so that the spacing of
// copies goes on from the entry that is now newest.
void StepHistory::FindNewestLine() {
    sinceLine_ = 0;
    lineToStepOn_ = strokeSinceLine_ = false;
    for (std::size_t k = count_; k-- > 0;) {
        const Entry& entry = slots_[SlotAt(k)];
        if (!entry.lineLeftOut) {
            lineToStepOn_ = entry.openLine.has_value();
            strokeSinceLine_ = entry.stroke;
            return;
        }
        ++sinceLine_;
    }
}

std::optional<StepHistory::Undone> StepHistory::Undo(Automaton& automaton) {
    stroke_.reset();
    if (count_ == 0) return std::nullopt;
    Entry& entry = slots_[SlotAt(count_ - 1)];
    std::optional<BitRing> line = entry.lineLeftOut ? LineBefore(count_ - 1) : std::move(entry.openLine);
    // Decided before the automaton is touched: without the line the step cannot be undone exactly,
    // nor can those before it be reached, so the history is emptied and the state left as it is.
    if (entry.lineLeftOut && !line) {
        Clear();
        return std::nullopt;
    }
    --count_;
    openLineBytes_ -= entry.lineBytes;
    entry.lineBytes = 0;
    entry.openLine.reset();
    if (entry.stroke) {
        for (std::size_t x = 0; x < entry.cells.size(); ++x)
            automaton.SetCell(static_cast<int>(x), entry.row, entry.cells[x]);
    } else {
        automaton.RestoreRow(entry.row, entry.kept);
    }
    automaton.generation = entry.generation;
    automaton.RestoreOpenLine(std::move(line));
    FindNewestLine();
    // Points into the slot just given up, whose flipped part was left in place for this; it has to
    // be used before another entry takes the slot. Null for a stroke.
    return Undone{entry.stroke ? nullptr : &entry.flipped};
}

}  // namespace brindle
