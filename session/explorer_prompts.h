#pragma once

#include "session/explorer.h"

namespace brindle {

// The explorer's fields and prompts: the commands that change a field of
// the session (the rule's, the first row's, the edges, the speed, the
// view's, the difference), asking the user first where there is something
// to type or choose. Each applies at once between runs or is posted to the
// run (Explorer::Apply), and resets where a new first row asks for it.
class Explorer::Prompts {
public:
    explicit Prompts(Explorer& explorer) : explorer_(explorer) {}

    void PickPaintColor();
    // A rule box clicked, the rule number typed: the other follows.
    void ApplyRuleFlags();
    void ApplyRuleNumber();
    // One zoom step in (+1) or out (-1); beyond a limit nothing changes.
    void Zoom(int delta);
    void ApplyShowMask();
    // The first row a reset seeds; each that changes it resets between runs.
    void ChooseFirstRow(FirstRow::Mode mode);
    void AskPattern();
    void AskDensity();
    void AskSeed();
    void SetEdges(Edges edges);
    // Asks for the ring's width (empty for the picture's), then resets.
    void AskRingWidth();
    // Steps a second, 0 for full speed; ChangeSpeed -1 one faster, +1 slower.
    void SetSpeed(int stepsPerSecond);
    void ChangeSpeed(int steps);
    void SetFollow(bool on);
    void SetGrowWhenBrowsing(bool on);
    // A difference run flipping the seed column, or none.
    void SetDifference(bool on);
    // Asks for a generation and runs to it, as Auto runs.
    void AskGoTo();

private:
    Explorer& explorer_;
};

}  // namespace brindle
