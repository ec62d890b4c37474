#pragma once

#include <string>

#include "core/progress_sink.h"
#include "view/view.h"

namespace brindle {

// The steps of the program that the catalogue drives; the window implements
// them with its controls and read-outs, a headless run with plain calls.
class CatalogueHost {
public:
    virtual ~CatalogueHost() = default;
    // Shows the automaton's rule in the controls.
    virtual void WriteControls() = 0;
    // Automaton::ResetGrid; a window also updates its read-outs.
    virtual void ResetRun() = 0;
    // Automaton::ComputeNextGeneration; a window also updates its read-outs.
    virtual void StepRun() = 0;
    // Called after a rule's last step, before its files are written from the
    // view's surface and the automaton's cells; on return the surface must
    // show the automaton as it is. A host that redraws every step has nothing
    // left to do.
    virtual void FinishRun() {}
};

// The host of a run without a window: no controls, no progress. Nobody
// watches the steps, so the picture is drawn only once a rule's run is
// finished; the surface is stale between ResetRun and FinishRun.
class PlainCatalogueHost final : public CatalogueHost {
public:
    explicit PlainCatalogueHost(View& view) : view_(view) {}

    void WriteControls() override {}
    void ResetRun() override;
    void StepRun() override;
    void FinishRun() override;

private:
    View& view_;
    NullProgress progress_;
};

// Writes the catalogue of all 256 rules into folder, which must exist:
// for each rule N (three digits, "007"), after 64 steps at the view's zoom
// and offsets, N.png (the picture's 127 x 64 pixels from (127, 0)) and N.txt
// (grid columns 127..254, rows 0..64); then, with offsetX 174 and zoom 4,
// after 16 steps, N.zoom.png (124 x 64 pixels from (4, 0)). The automaton and
// view keep the last rule's state.
//
// The first FileError ends the catalogue and propagates; the files already
// written stay.
void GenerateCatalogue(View& view, CatalogueHost& host, const std::string& folder);

}  // namespace brindle
