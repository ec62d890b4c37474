#include "export/catalogue.h"

#include <cstdint>
#include <cstdio>

#include "export/png_export.h"
#include "export/text_export.h"

namespace brindle {

namespace {

constexpr int RuleCount = 256;
constexpr int OverviewSteps = 64;
constexpr int ZoomedSteps = 16;
constexpr std::int32_t ZoomedOffsetX = 174;
constexpr std::uint8_t ZoomedZoom = 4;

// Where each file of a rule comes from; the exporters say how they read it.
struct Area {
    std::int32_t x, y, width, height;
};
constexpr Area OverviewPicture{127, 0, 127, 64};
constexpr Area OverviewText{127, 0, 127, 64};
constexpr Area ZoomedPicture{4, 0, 124, 64};

// The area saved as folder/NNN<suffix>, NNN being the rule number padded with
// zeros to three digits.
RegionSpec FileOf(const Area& area, const std::string& folder, int ruleNumber, const char* suffix) {
    char name[16];
    std::snprintf(name, sizeof name, "/%03d", ruleNumber);
    return {area.x, area.y, area.width, area.height, folder + name + suffix};
}

void RunRule(Automaton& automaton, CatalogueHost& host, int steps) {
    automaton.FlagsFromRuleNumber();
    host.WriteControls();
    host.ResetRun();
    for (int s = 0; s < steps; ++s) host.StepRun();
    host.FinishRun();
}

}  // namespace

void PlainCatalogueHost::ResetRun() { view_.GetAutomaton().ResetGrid(progress_); }

void PlainCatalogueHost::StepRun() { view_.GetAutomaton().ComputeNextGeneration(progress_); }

void PlainCatalogueHost::FinishRun() { view_.RedrawView(progress_); }

void GenerateCatalogue(View& view, CatalogueHost& host, const std::string& folder) {
    Automaton& automaton = view.GetAutomaton();
    for (automaton.ruleNumber = 0; automaton.ruleNumber < RuleCount; ++automaton.ruleNumber) {
        RunRule(automaton, host, OverviewSteps);
        ExportRegionPng(view.Surface(), FileOf(OverviewPicture, folder, automaton.ruleNumber, ".png"));
        ExportRegionText(automaton, FileOf(OverviewText, folder, automaton.ruleNumber, ".txt"));
    }
    view.offsetX = ZoomedOffsetX;
    for (automaton.ruleNumber = 0; automaton.ruleNumber < RuleCount; ++automaton.ruleNumber) {
        view.zoom = ZoomedZoom;
        RunRule(automaton, host, ZoomedSteps);
        ExportRegionPng(view.Surface(), FileOf(ZoomedPicture, folder, automaton.ruleNumber, ".zoom.png"));
    }
}

}  // namespace brindle
