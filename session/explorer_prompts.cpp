// The explorer's fields and prompts.

#include "session/explorer_prompts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "core/first_row.h"
#include "session/field_parsing.h"
#include "session/status_text.h"

namespace brindle {

namespace {

using Tone = ExplorerDisplay::Tone;

constexpr const char* PatternMessage = "A pattern holds only the digits 0 and 1, at least one of them.";

// Makes a full warning of the problem text: its first letter becomes a capital and the two
// remedies are appended. The cast to unsigned char is needed because toupper is undefined for
// negative char values.
std::string PatternWidthMessage(std::string problem) {
    problem[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(problem[0])));
    return problem + ": shorten the pattern, or widen the ring.";
}

}  // namespace

// Reads the fields first, so that the chooser opens on the paint colour now in them. A cancelled
// chooser changes nothing. The colour is captured by value, since during a run the change is
// posted and may be carried out after this method has returned.
void Explorer::Prompts::PickPaintColor() {
    explorer_.ReadFields();
    const auto chosen = explorer_.display_.ChooseColor(explorer_.session_.Fields().paintColor);
    if (!chosen) return;
    explorer_.Apply([color = *chosen](Session& s, RunUpdates&) { s.picture().SetPaintColor(color); }, Shows::Controls);
}

// The change carries no value of its own, so ReadFields has to come first: it brings the boxes as
// clicked into the session, where the change finds them.
void Explorer::Prompts::ApplyRuleFlags() {
    explorer_.ReadFields();
    explorer_.Apply([](Session& s, RunUpdates&) { s.settings().ApplyRuleFlags(); }, Shows::Controls);
}

void Explorer::Prompts::ApplyRuleNumber() {
    explorer_.ReadFields();
    explorer_.Apply([](Session& s, RunUpdates&) { s.settings().ApplyRuleNumber(); }, Shows::Controls);
}

// Beyond a limit nothing changes: no read-out, no redraw, no progress.
void Explorer::Prompts::Zoom(int delta) {
    explorer_.Apply([delta](Session& s, RunUpdates& updates) { s.picture().Zoom(delta, updates); }, Shows::Nothing);
}

// The progress bar keeps the position of the last column drawn.
void Explorer::Prompts::ApplyShowMask() {
    explorer_.ReadFields();
    explorer_.Apply([](Session& s, RunUpdates& updates) { s.picture().Redraw(updates); }, Shows::Nothing);
}

void Explorer::Prompts::ChooseFirstRow(FirstRow::Mode mode) {
    explorer_.Apply([mode](Session& s, RunUpdates&) { s.settings().ChooseFirstRow(mode); }, Shows::Status);
    explorer_.ResetIfIdle();
}

// A pattern that is not one changes nothing, the checked mode included.
void Explorer::Prompts::AskPattern() {
    const SessionFields fields = explorer_.ShownFields();
    const auto text = explorer_.display_.AskText(
        "Pattern", "The first row's cells, 0 for dead and 1 for live:", fields.firstRow.pattern);
    const auto pattern = text ? ParsePattern(*text) : std::nullopt;
    if (text && !pattern) explorer_.display_.Message(Tone::Warning, PatternMessage);
    // A cancelled prompt and an unreadable pattern both end here. Nothing is applied, and the
    // unchanged fields are shown again so that the checked mode goes back to the one in force.
    if (!pattern) {
        ExplorerReport report = explorer_.NewReport();
        explorer_.AddFields(report, explorer_.ShownFields(), false);
        return explorer_.display_.Show(report);
    }
    // Joins the new pattern to the present density and seed only to test it against the ring's
    // width, before anything is applied.
    const FirstRow asked{FirstRow::Mode::Pattern, fields.firstRow.density, fields.firstRow.seed, *pattern};
    if (const auto problem = PatternWidthProblem(asked, fields.ringWidth))
        return explorer_.display_.Message(Tone::Warning, PatternWidthMessage(*problem));
    explorer_.Apply([pattern = *pattern](Session& s, RunUpdates&) { s.settings().SetPattern(pattern); }, Shows::Status);
    explorer_.ResetIfIdle();
}

void Explorer::Prompts::AskDensity() {
    const SessionFields fields = explorer_.ShownFields();
    const auto text = explorer_.display_.AskText(
        "Density", "Live cells in a random row, in percent:", std::to_string(fields.firstRow.density));
    if (!text) return;
    const auto density = ParseCountField(*text, FirstRow::MinDensity, FirstRow::MaxDensity);
    if (!density) {
        explorer_.display_.Message(
            Tone::Warning, RangeMessage(std::to_string(FirstRow::MinDensity), std::to_string(FirstRow::MaxDensity)));
        return;
    }
    explorer_.Apply([density = *density](Session& s, RunUpdates&) { s.settings().SetDensity(density); }, Shows::Status);
    // The density matters to random rows alone, so a first row of another mode is not reset. The
    // mode is the one read before the prompt opened.
    if (fields.firstRow.mode == FirstRow::Mode::Random) explorer_.ResetIfIdle();
}

// An empty seed lets every reset draw a fresh one.
void Explorer::Prompts::AskSeed() {
    const SessionFields fields = explorer_.ShownFields();
    const auto text = explorer_.display_.AskText(
        "Seed",
        "The seed of random rows; empty for a fresh seed at every reset:", std::to_string(fields.firstRow.seed));
    if (!text) return;
    const auto seed = ParseSeed(*text);
    // ParseSeed returns nothing both for blank text and for text that is no seed; Trimmed tells
    // the two apart. Blank text goes on as an empty seed, while "12a" or "-1" gets the warning and
    // changes nothing.
    if (!seed && !Trimmed(*text).empty()) {
        explorer_.display_.Message(Tone::Warning, RangeMessage("0", std::to_string(UINT64_MAX)));
        return;
    }
    explorer_.Apply([seed](Session& s, RunUpdates&) { s.settings().SetSeed(seed); }, Shows::Status);
    if (fields.firstRow.mode == FirstRow::Mode::Random) explorer_.ResetIfIdle();
}

void Explorer::Prompts::SetEdges(Edges edges) {
    explorer_.Apply([edges](Session& s, RunUpdates&) { s.settings().SetEdges(edges); }, Shows::Status);
    explorer_.ResetIfIdle();
}

// A width out of range is asked for again, as typed.
void Explorer::Prompts::AskRingWidth() {
    const int most = explorer_.session_.view().Width();
    const int asked = explorer_.session_.view().RingWidthAsked();
    // A width of 0 stands for "as wide as the picture" and is shown as an empty field.
    std::string typed = asked == 0 ? "" : std::to_string(asked);
    for (;;) {
        const auto text = explorer_.display_.AskText(
            "Ring width",
            "Cells in the ring, 1 to " + std::to_string(most) + "; empty for as wide as the picture:", typed);
        if (!text) return;
        const bool followPicture = Trimmed(*text).empty();
        // Only empty text becomes 0; a typed 0 is refused, because the accepted range starts at 1.
        // With a picture 300 cells wide, "300" is taken and "301" is asked for again. The first
        // row's pattern is then tested against the width that would result, which for 0 is the
        // picture's.
        const std::optional<int> cells = followPicture ? std::optional(0) : ParseCountField(*text, 1, most);
        if (!cells) {
            explorer_.display_.Message(Tone::Warning, RangeMessage("1", std::to_string(most)));
        } else if (const auto problem =
                       PatternWidthProblem(explorer_.session_.automaton().firstRow, followPicture ? most : *cells)) {
            explorer_.display_.Message(Tone::Warning, PatternWidthMessage(*problem));
        } else {
            return explorer_.SetRingWidth(*cells);
        }
        typed = *text;
    }
}

void Explorer::Prompts::SetSpeed(int stepsPerSecond) {
    explorer_.Apply([stepsPerSecond](Session& s, RunUpdates&) { s.settings().SetSpeed(stepsPerSecond); },
                    Shows::Status);
}

// The new speed is worked out inside the change, from the speed at the moment it is applied.
// Several changes posted during a run therefore add up instead of all starting from the same
// value.
void Explorer::Prompts::ChangeSpeed(int steps) {
    explorer_.Apply([steps](Session& s, RunUpdates&) { s.settings().SetSpeed(ChangedSpeed(s.speed(), steps)); },
                    Shows::Status);
}

void Explorer::Prompts::SetFollow(bool on) {
    explorer_.Apply([on](Session& s, RunUpdates&) { s.settings().SetFollow(on); }, Shows::Status);
}

void Explorer::Prompts::SetGrowWhenBrowsing(bool on) {
    explorer_.Apply([on](Session& s, RunUpdates&) { s.settings().SetGrowWhenBrowsing(on); }, Shows::Status);
}

void Explorer::Prompts::SetDifference(bool on) {
    explorer_.Apply(
        [on](Session& s, RunUpdates& updates) {
            // The flip is set before the redraw, so that the picture is drawn with the new
            // setting.
            s.SetFlipAtSeed(on);
            s.picture().Redraw(updates);
            updates.SetPosition(0);
        },
        Shows::Status);
}

// A refused entry is asked for again, as typed.
void Explorer::Prompts::AskGoTo() {
    // Signed entries count from this generation, read once before the prompt opens: at 500, "+20"
    // means 520 on every retry.
    const std::int64_t current = explorer_.session_.automaton().generation;
    std::string typed = std::to_string(current);
    std::optional<std::int64_t> generation;
    while (!generation) {
        const auto text = explorer_.display_.AskText(
            "Go to generation",
            "The generation to go to, 0 to " + std::to_string(Session::MaxGeneration) + ", or +N and -N from here:",
            typed);
        if (!text) return;
        generation = ParseGoToGeneration(*text, current, Session::MaxGeneration);
        // Kept before the entry is judged, so that either refusal below reopens the prompt with
        // the user's own text.
        typed = *text;
        if (!generation) {
            explorer_.display_.Message(Tone::Warning, RangeMessage("0", std::to_string(Session::MaxGeneration)));
            continue;
        }
        const Automaton& a = explorer_.session_.automaton();
        const BitRing line = a.PackedRow();
        // A generation in range can still need too much memory. The estimate uses the current row,
        // its edges and whether a difference run is on, and is made before anything starts.
        const std::uint64_t bytes = Session::GoToBytes(a.EdgesKind(), a.cellsWide, current, *generation,
                                                       explorer_.session_.measures().Flip().has_value(), &line);
        if (const auto problem = JumpMemoryProblem(bytes, *generation)) {
            explorer_.display_.Message(Tone::Warning, *problem);
            // Emptying the generation is what keeps the loop asking after this warning.
            generation.reset();
        }
    }
    explorer_.ReadFields();
    explorer_.Launch(RunEngine::RunKind::GoTo, Activity::Jumping, *generation);
}

}  // namespace brindle
