#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <chrono>
#include <vector>

#include "core/measures.h"
#include "window/measure_envelope.h"
#include "window/measure_history.h"
#include "window/prompts.h"

class QChart;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace brindle {

// "Measures": a run's density, entropy and, when a column is flipped, its
// difference, plotted against the generation since the last reset, with
// "Export..." writing them as brindle-measure would. Density (0 to 1) reads
// on the left axis, entropy (0 to 3 bits) on the right, the difference (0
// to the row's width) on a second axis further right, each axis in its
// series' colour.
//
// The main window feeds it at most once a display frame, on its own thread,
// whether the panel is shown or not; feeding it stays cheap either way. The
// chart draws each measure's envelope, at most two points a bucket however
// long the run (MeasureEnvelope), and is redrawn only while shown and at
// most every RedrawInterval; the exact history behind "Export..." is a
// MeasureHistory.
class MeasuresPanel : public QWidget {
public:
    enum Measure { Density, Entropy, Difference, MeasureCount };
    // The chart follows a run at most this often: laying out and painting
    // a series costs about a millisecond a thousand points.
    static constexpr std::chrono::milliseconds RedrawInterval{100};

    // prompts: the file chooser and the message boxes of "Export...".
    MeasuresPanel(QWidget* parent, Prompts prompts);

    // A reset of a row `width` cells wide: everything shown is forgotten.
    void Clear(int width);
    // The generations measured since the last call, in generation order.
    // A generation at or before the latest one given replaces it and those
    // after it (the run went back); generations left out (a far jump
    // measures only its first MeasureTrack::MeasuredJumpGenerations) are a
    // gap in the lines, not a line across.
    void Append(const std::vector<MeasurePoint>& points, const std::vector<MeasureFold>& folds);
    // Whether the difference's series and axis are shown.
    void SetDifferenceShown(bool shown);
    // "Export...": asks for a file and writes the history's CSV to it, or
    // says why not.
    void Export();

    // Seams for tests.
    QLineSeries* Series(Measure measure) const { return series_[measure]; }
    QValueAxis* Axis(Measure measure) const { return axes_[measure]; }
    QValueAxis* GenerationAxis() const { return generationAxis_; }
    QPushButton* ExportButton() const { return export_; }
    const MeasureHistory& History() const { return history_; }
    // The chart shows every generation given so far.
    bool ChartCurrent() const { return !stale_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddAxes();
    void Redraw();
    // The series drawing the measure's line after its piece-th gap.
    QLineSeries* SeriesPiece(Measure measure, std::size_t piece);
    QString ReadoutText() const;

    Prompts prompts_;
    QChart* chart_;
    std::array<QLineSeries*, MeasureCount> series_{};
    std::array<std::vector<QLineSeries*>, MeasureCount> pieces_;
    std::array<QValueAxis*, MeasureCount> axes_{};
    QValueAxis* generationAxis_ = nullptr;
    QLabel* readout_;
    QPushButton* export_;

    MeasureHistory history_;
    std::array<MeasureEnvelope, MeasureCount> envelopes_;
    MeasurePoint latest_;
    bool anyPoint_ = false;
    bool stale_ = false;         // points came since the last redraw
    QTimer redrawLater_;         // a redraw due, RedrawInterval after the last
    QElapsedTimer sinceRedraw_;  // invalid before the first redraw
};

}  // namespace brindle
