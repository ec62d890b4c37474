#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/progress_sink.h"
#include "view/view.h"

namespace brindle {

// The catalogue's plan, which the code that writes it and everything that
// checks or measures it read.

// What a file is written from: the view's picture (ExportRegionPng) or the
// automaton's cells (ExportRegionText), each reading the region its way.
enum class CatalogueSource { Picture, Cells };

// One file of a rule, named <rule name><suffix>.
struct CatalogueFile {
    const char* suffix;
    CatalogueSource source;
    std::int32_t x, y, width, height;
};

// One pass over all rules. Before its first rule the pass sets offsetX, if
// it names one, and before each rule the zoom, if it names one; both are
// assigned as they are, without clamping. Then each rule is reset and
// stepped `steps` times, and its files are written in order.
struct CataloguePass {
    int steps;
    std::optional<std::uint8_t> zoom;
    std::optional<std::int32_t> offsetX;
    std::span<const CatalogueFile> files;
};

inline constexpr int CatalogueRules = 256;

inline constexpr CatalogueFile OverviewFiles[] = {
    {".png", CatalogueSource::Picture, 127, 0, 127, 64},
    {".txt", CatalogueSource::Cells, 127, 0, 127, 64},
};
inline constexpr CatalogueFile ZoomedFiles[] = {
    {".zoom.png", CatalogueSource::Picture, 4, 0, 124, 64},
};
// First the 64 generations at the view's own zoom and offsets, then 16
// generations four times larger from column 174.
inline constexpr CataloguePass CataloguePlan[] = {
    {64, std::nullopt, std::nullopt, OverviewFiles},
    {16, 4, 174, ZoomedFiles},
};

// How many files a whole catalogue writes.
constexpr std::size_t CatalogueFileCount() {
    std::size_t count = 0;
    for (const CataloguePass& pass : CataloguePlan) count += pass.files.size() * CatalogueRules;
    return count;
}

// The rule's number with at least three digits: "007", "042", "255".
std::string RuleName(int rule);
// folder/<rule name><suffix>.
std::string CatalogueFileName(const std::string& folder, int rule, const CatalogueFile& file);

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
// finished; the surface is stale between ResetRun and FinishRun. Hosts
// that watch the rules derive from it.
class PlainCatalogueHost : public CatalogueHost {
public:
    explicit PlainCatalogueHost(View& view) : view_(view) {}

    void WriteControls() override {}
    void ResetRun() override;
    void StepRun() override;
    void FinishRun() override;

protected:
    View& view_;

private:
    NullProgress progress_;
};

// The ring and picture every catalogue is drawn on, whatever a window shows:
// the start-up picture's size, the single cell on column 190, zoom 1 from
// column 0 and row 0. Only the mask is the owner's to set.
struct CatalogueStage {
    CatalogueStage();
    CatalogueStage(const CatalogueStage&) = delete;
    CatalogueStage& operator=(const CatalogueStage&) = delete;

    Automaton automaton;
    View view{automaton};
};

// Writes the catalogue of all rules into folder, which must exist, as
// CataloguePlan says. The automaton and view keep the last rule's state.
//
// The first FileError ends the catalogue and propagates; the files already
// written stay.
void GenerateCatalogue(View& view, CatalogueHost& host, const std::string& folder);

}  // namespace brindle
