/*
 * Runs each cellular automaton rule in turn and exports regions of the result as PNG pictures or
 * text. GenerateCatalogue walks the passes of CataloguePlan, and for each rule RunRule drives the
 * host before WriteFile reads the view's surface or the automaton's cells. Host, view and
 * automaton must therefore belong together, since the files show whatever state the host's calls
 * left there.
 */
#include "export/catalogue.h"

#include <cstdio>

#include "export/png_export.h"
#include "export/text_export.h"
#include "resources/dialog_templates.h"

namespace brindle {

namespace {

void RunRule(CatalogueHost& host, int steps) {
    host.WriteControls();
    host.ResetRun();
    for (int s = 0; s < steps; ++s) host.StepRun();
    // Must come before any file is written: PlainCatalogueHost draws only here, so a picture
    // exported earlier would show a stale surface.
    host.FinishRun();
}

void WriteFile(const View& view, const CatalogueFile& file, const std::string& folder, int rule) {
    const RegionSpec region{file.x, file.y, file.width, file.height, CatalogueFileName(folder, rule, file)};
    if (file.source == CatalogueSource::Picture)
        ExportRegionPng(view.Surface(), region);
    else
        ExportRegionText(view.GetAutomaton(), region);
}

}  // namespace

std::string RuleName(int rule) {
    char name[16];
    // Pads with zeros to three digits, so 7 gives "007"; 16 bytes hold any 32-bit int.
    std::snprintf(name, sizeof name, "%03d", rule);
    return name;
}

std::string CatalogueFileName(const std::string& folder, int rule, const CatalogueFile& file) {
    return folder + "/" + RuleName(rule) + file.suffix;
}

CatalogueStage::CatalogueStage() {
    view.CreateView(PictureArea.x, PictureArea.y, PictureArea.width, PictureArea.height);
}

void PlainCatalogueHost::ResetRun() { view_.GetAutomaton().ResetGrid(progress_); }

void PlainCatalogueHost::StepRun() { view_.GetAutomaton().ComputeNextGeneration(progress_); }

void PlainCatalogueHost::FinishRun() { view_.RedrawView(progress_); }

// The rule counts through all 256, as the controls show it.
// Every rule grows from the single cell, whatever first row the automaton
// was set to; that setting is back when the catalogue ends, or fails.
void GenerateCatalogue(View& view, CatalogueHost& host, const std::string& folder) {
    Automaton& automaton = view.GetAutomaton();
    struct KeepFirstRow {
        Automaton& automaton;
        FirstRow kept = automaton.firstRow;
        ~KeepFirstRow() { automaton.firstRow = kept; }
    } keep{automaton};
    // Must follow `keep`, whose initialiser copies the old first row.
    automaton.firstRow = FirstRow{};
    for (const CataloguePass& pass : CataloguePlan) {
        if (pass.offsetX) view.offsetX = *pass.offsetX;
        for (int rule = 0; rule < CatalogueRules; ++rule) {
            automaton.SetRule(rule);
            // Set before RunRule, so that the redraw in it already uses this zoom.
            if (pass.zoom) view.zoom = *pass.zoom;
            RunRule(host, pass.steps);
            for (const CatalogueFile& file : pass.files) WriteFile(view, file, folder, rule);
        }
    }
}

}  // namespace brindle
