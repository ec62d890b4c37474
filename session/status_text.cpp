/*
 * Turns values the session has already worked out into the English of the status line, keeping no
 * state between calls. StatusText starts the text and ends without a line end; MeasuresText and
 * RowText put a line end before each row they add, so their results can be appended as they come,
 * and an empty result adds nothing. StepBackNote and SteppedBackNote give bare sentences, which
 * become a row when passed to RowText as its note. JumpMemoryProblem alone looks beyond its
 * arguments, at the memory available now.
 */
#include "session/status_text.h"

#include <charconv>

#include "core/available_memory.h"
#include "core/rule_facts.h"

namespace brindle {

namespace {
// Longer patterns show their start.
constexpr std::size_t ShownPatternCharacters = 40;

std::string FirstRowText(const SessionFields& fields) {
    const FirstRow& first = fields.firstRow;
    switch (first.mode) {
        case FirstRow::Mode::Random:
            return "random, " + std::to_string(first.density) + " % live, seed " + std::to_string(first.seed) +
                   (fields.seedFixed ? " (fixed)" : "");
        case FirstRow::Mode::Pattern:
            // A pattern of exactly 40 characters is shown whole; one of 41 shows its first 40 and
            // the dots.
            if (first.pattern.size() > ShownPatternCharacters)
                return "pattern " + first.pattern.substr(0, ShownPatternCharacters) + "...";
            return "pattern " + first.pattern;
        // Leaves the switch for the return below it, which also gives the function a result should
        // the mode hold no listed value.
        case FirstRow::Mode::SingleCell:
            break;
    }
    return "single cell";
}
}  // namespace

std::string RuleFacts(int rule) {
    return "Rule " + std::to_string(rule) + ": mirror " + std::to_string(MirrorRule(rule)) + ", complement " +
           std::to_string(ComplementRule(rule)) + ", both " + std::to_string(MirrorComplementRule(rule)) +
           "; class of " + std::to_string(ClassRepresentative(rule));
}

std::string RuleFactsWithLambda(int rule) {
    char digits[32];
    // The shortest digits that read back as the same value: 0.625 stays "0.625", where
    // std::to_string would pad it to "0.625000". Nothing ends the buffer with a null, so the
    // string is built from the two pointers.
    const auto end = std::to_chars(digits, digits + sizeof digits, LangtonLambda(rule)).ptr;
    return RuleFacts(rule) + "; lambda " + std::string(digits, end);
}

std::string StatusText(const SessionFields& fields) {
    const std::string speed = fields.speed == 0 ? "full" : std::to_string(fields.speed) + " a second";
    std::string text = RuleFacts(fields.Rule()) + "\nFirst row: " + FirstRowText(fields) + ".\nSpeed: " + speed +
                       ".  Edges: " + std::string(EdgesName(fields.edges)) + ".";
    // Tests the width asked for, not the ring's actual one: a ring that follows the picture's size
    // adds nothing here.
    if (fields.ringWidthAsked != 0)
        text +=
            "  Width: " + std::to_string(fields.ringWidthAsked) + (fields.ringWidthAsked == 1 ? " cell." : " cells.");
    return text;
}

std::string MeasuresText(const RunFindings& findings, const std::optional<FlipAt>& flip) {
    std::string text;
    if (const auto& cycle = findings.cycle) {
        text +=
            "\ncycle: period " + std::to_string(cycle->period) + " from generation " + std::to_string(cycle->transient);
        // Left out once the count is 0 or less. Period 2, transient 12 and 3 steps to go read
        // "cycle: period 2 from generation 12, 3 steps ahead."
        if (const std::int64_t ahead = findings.stepsToCycle; ahead > 0)
            text += ", " + std::to_string(ahead) + (ahead == 1 ? " step" : " steps") + " ahead";
        text += ".";
    }
    if (const auto& line = findings.wholeLine) {
        if (line->live == 0)
            text += "\nwhole line: as its background.";
        else
            text += "\nwhole line: " + std::to_string(line->live) + (line->live == 1 ? " cell" : " cells") +
                    " unlike its background, " + std::to_string(line->left) + " to " + std::to_string(line->right) +
                    ".";
    }
    // The flip decides whether the row appears, the difference whether it has a count. A
    // difference of 0 is still a count and reads ": 0 cells".
    if (flip) {
        const auto& difference = findings.difference;
        text += "\ndifference from flip=" + FlipText(*flip);
        if (difference) text += ": " + std::to_string(*difference) + (*difference == 1 ? " cell" : " cells");
        text += ".";
    }
    return text;
}

std::string RowText(bool garden, const std::string& note) {
    // The note wins over the garden, so a step back that has just reported a Garden of Eden does
    // not get it said twice.
    if (!note.empty()) return "\n" + note;
    return garden ? "\nGarden of Eden." : "";
}

std::string StepBackNote(const Session::SteppedBack& done) {
    switch (done.kind) {
        case Session::SteppedBack::Kind::Predecessor:
            return "Stepped back to a predecessor: " + std::to_string(done.cellsChanged) +
                   (done.cellsChanged == 1 ? " cell" : " cells") + " changed.";
        case Session::SteppedBack::Kind::GardenOfEden:
            return "Garden of Eden: no row steps to this one; nothing changed.";
        // An undo, or nothing done on open edges, leaves the note empty, and RowText then goes by
        // its garden flag.
        default:
            return "";
    }
}

std::string SteppedBackNote(std::int64_t target, std::int64_t reached) {
    if (reached == target)
        return "Stepped back to generation " + std::to_string(target) +
               " of the run, computed again from its first row.";
    return "Step back stopped at generation " + std::to_string(reached) + ", short of " + std::to_string(target) + ".";
}

std::optional<std::string> JumpMemoryProblem(std::uint64_t bytes, std::int64_t target) {
    const auto available = AvailableMemoryBytes();
    // When the memory available cannot be told, the jump is not objected to; a need exactly equal
    // to what is free fits.
    if (!available || bytes <= *available) return std::nullopt;
    return "Going to generation " + std::to_string(target) + " on open edges needs up to " + BytesText(bytes) +
           " of memory, and " + BytesText(*available) + " are free: go less far, or choose other edges.";
}

}  // namespace brindle
