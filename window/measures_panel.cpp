#include "window/measures_panel.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "export/file_error.h"
#include "export/whole_file.h"
#include "window/close_keys.h"
#include "window/measures_csv.h"

namespace brindle {

namespace {

struct MeasureLook {
    const char* name;  // the legend's and the axis's
    QColor color;
    const char* labelFormat;
};
const MeasureLook Looks[MeasuresPanel::MeasureCount] = {
    {"density", QColor(0x1F, 0x77, 0xB4), "%.1f"},
    {"entropy (bits)", QColor(0xE0, 0x6C, 0x00), "%.1f"},
    {"difference (cells)", QColor(0x2C, 0xA0, 0x2C), "%.0f"},
};

// About this many intervals along an axis.
constexpr double AxisIntervals = 6;

// A tick interval of 1, 2 or 5 times a power of ten, at least `smallest`,
// giving about AxisIntervals intervals over `range`.
double NiceInterval(double range, double smallest) {
    const double rough = range / AxisIntervals;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double times = rough / power <= 1.5 ? 1 : rough / power <= 3.5 ? 2 : rough / power <= 7.5 ? 5 : 10;
    return std::max(smallest, times * power);
}

QValueAxis* MakeAxis(const QString& title, QColor color, const char* labelFormat) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(labelFormat);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setMinorTickCount(0);
    if (color.isValid()) {
        axis->setLabelsColor(color);
        axis->setTitleBrush(color);
        axis->setLinePenColor(color);
        axis->setGridLineVisible(false);
    }
    return axis;
}

// Shows 0 to `end` with a tick every `interval`. The axis lays out a tick
// for every interval of its range as soon as either changes, so the range
// grows only once the interval has, and shrinks before it does: a new range
// with the old interval could mean millions of ticks.
void SetRange(QValueAxis* axis, double end, double interval) {
    if (axis->max() == end && axis->tickInterval() == interval) return;
    if (interval > axis->tickInterval()) {
        axis->setTickInterval(interval);
        axis->setRange(0, end);
    } else {
        axis->setRange(0, end);
        axis->setTickInterval(interval);
    }
}

// The locale of the numbers shown, the program's own words being English.
QLocale Numbers() { return QLocale(QLocale::English); }

}  // namespace

MeasuresPanel::MeasuresPanel(QWidget* parent, Prompts prompts)
    : QWidget(parent, Qt::Window), prompts_(std::move(prompts)), chart_(new QChart) {
    setWindowTitle("Measures");
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setBackgroundRoundness(0);
    // Generations in the millions read better with separators: 3,000,000.
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(Numbers());
    for (int m = 0; m < MeasureCount; ++m) {
        series_[m] = new QLineSeries;
        series_[m]->setName(Looks[m].name);
        series_[m]->setPen(QPen(Looks[m].color, 1));
        chart_->addSeries(series_[m]);
    }
    AddAxes();
    // The view draws without antialiasing: a dense line stays crisp and
    // paints in a fraction of the time.
    auto* view = new QChartView(chart_, this);
    readout_ = new QLabel(this);
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readout_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // never widens the window
    export_ = new QPushButton("&Export...", this);
    export_->setEnabled(false);
    connect(export_, &QPushButton::clicked, this, &MeasuresPanel::Export);
    auto* foot = new QHBoxLayout;
    foot->addWidget(readout_, 1);
    foot->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addLayout(foot);
    CloseOnWindowKeys(this);
    redrawLater_.setSingleShot(true);
    connect(&redrawLater_, &QTimer::timeout, this, [this] {
        if (isVisible()) Redraw();
    });
    Clear(1);
    SetDifferenceShown(false);
    resize(820, 520);
}

// Density on the left with the grid; entropy and the difference on the
// right, the difference outermost. Their ranges are fixed, so that runs
// compare at a glance; only the generations' axis follows the run.
void MeasuresPanel::AddAxes() {
    generationAxis_ = MakeAxis("generation", QColor(), "%.0f");
    chart_->addAxis(generationAxis_, Qt::AlignBottom);
    const Qt::Alignment sides[MeasureCount] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
    for (int m = 0; m < MeasureCount; ++m) {
        axes_[m] = MakeAxis(Looks[m].name, Looks[m].color, Looks[m].labelFormat);
        chart_->addAxis(axes_[m], sides[m]);
        series_[m]->attachAxis(generationAxis_);
        series_[m]->attachAxis(axes_[m]);
    }
    axes_[Density]->setGridLineVisible(true);
    SetRange(axes_[Density], 1, 0.2);
    SetRange(axes_[Entropy], 3, 0.5);
    SetRange(generationAxis_, 1, 1);
}

void MeasuresPanel::Clear(int width) {
    history_.Clear(width);
    for (MeasureEnvelope& envelope : envelopes_) envelope.Clear();
    anyPoint_ = false;
    const int cells = history_.Width();
    SetRange(axes_[Difference], cells, NiceInterval(cells, 1));
    export_->setEnabled(false);
    stale_ = true;
    redrawLater_.stop();
    if (isVisible()) Redraw();
}

// A few operations a generation; the chart, while shown, is redrawn from
// about a thousand points a series at most, and at most every
// RedrawInterval.
void MeasuresPanel::Append(const std::vector<MeasurePoint>& points, const std::vector<MeasureFold>& folds) {
    if (points.empty() && folds.empty()) return;
    std::int64_t latest = anyPoint_ ? latest_.generation : -1;
    for (const MeasureFold& fold : folds) {
        if (fold.first <= latest)
            for (MeasureEnvelope& envelope : envelopes_) envelope.ForgetFrom(fold.first);
        envelopes_[Density].Add(fold.density);
        envelopes_[Entropy].Add(fold.entropy);
        envelopes_[Difference].Add(fold.difference);
        latest = fold.last.generation;
    }
    history_.Add(points);
    if (!folds.empty() && folds.back().last.generation > history_.LatestGeneration()) history_.LeaveOut();
    latest_ = folds.empty() ? points.back() : folds.back().last;
    anyPoint_ = true;
    export_->setEnabled(true);
    stale_ = true;
    if (!isVisible() || redrawLater_.isActive()) return;
    const std::chrono::milliseconds since(sinceRedraw_.isValid() ? sinceRedraw_.elapsed() : RedrawInterval.count());
    if (since < RedrawInterval)
        redrawLater_.start(RedrawInterval - since);
    else
        Redraw();
}

// A measure's line is its series up to the first gap, and one more series
// of the same look after each gap, made when first needed and kept.
QLineSeries* MeasuresPanel::SeriesPiece(Measure measure, std::size_t piece) {
    if (piece == 0) return series_[measure];
    std::vector<QLineSeries*>& pieces = pieces_[measure];
    while (pieces.size() < piece) {
        auto* more = new QLineSeries;
        more->setPen(series_[measure]->pen());
        more->setVisible(series_[measure]->isVisible());
        chart_->addSeries(more);
        more->attachAxis(generationAxis_);
        more->attachAxis(axes_[measure]);
        for (QLegendMarker* marker : chart_->legend()->markers(more)) marker->setVisible(false);
        pieces.push_back(more);
    }
    return pieces[piece - 1];
}

void MeasuresPanel::SetDifferenceShown(bool shown) {
    series_[Difference]->setVisible(shown);
    for (QLineSeries* piece : pieces_[Difference]) piece->setVisible(shown);
    axes_[Difference]->setVisible(shown);
    for (QLegendMarker* marker : chart_->legend()->markers(series_[Difference])) marker->setVisible(shown);
    readout_->setText(ReadoutText());
}

void MeasuresPanel::showEvent(QShowEvent*) {
    if (stale_) Redraw();
}

// The generations' axis covers the run from 0 to its latest generation,
// and ends on a tick: it changes only when the run passes that tick, since
// a change of range makes every series lay out its line again.
void MeasuresPanel::Redraw() {
    QList<QPointF> points;
    for (int m = 0; m < MeasureCount; ++m) {
        std::size_t piece = 0;
        const auto endPiece = [&] {
            SeriesPiece(static_cast<Measure>(m), piece++)->replace(points);
            points.clear();
        };
        envelopes_[m].ForEachPoint(
            [&](const MeasureEnvelope::Point& point) {
                points.append(QPointF(static_cast<double>(point.generation), point.value));
            },
            endPiece);
        endPiece();
        for (; piece <= pieces_[m].size(); ++piece) SeriesPiece(static_cast<Measure>(m), piece)->clear();
    }
    const double latest = anyPoint_ ? static_cast<double>(latest_.generation) : 0;
    const double interval = NiceInterval(std::max(1.0, latest), 1);
    const double end = std::max(1.0, std::ceil(latest / interval)) * interval;
    SetRange(generationAxis_, end, interval);
    readout_->setText(ReadoutText());
    stale_ = false;
    sinceRedraw_.start();
}

// Two lines, so that the chart keeps its height: "generation 1200: density
// 0.504, entropy 2.981 bits, difference 17 cells" and how the lines are
// drawn, "Each line passes through the lowest and highest of every 4
// generations."
QString MeasuresPanel::ReadoutText() const {
    if (!anyPoint_) return "No generation measured since the reset.\n";
    QString text = QString("generation %1: density %2, entropy %3 bits")
                       .arg(Numbers().toString(static_cast<qlonglong>(latest_.generation)))
                       .arg(latest_.density, 0, 'f', 3)
                       .arg(latest_.entropy, 0, 'f', 3);
    if (latest_.difference && series_[Difference]->isVisible())
        text += QString(", difference %1 cells").arg(*latest_.difference);
    const std::int64_t span = envelopes_[Density].Span();
    if (span == 1) return text + "\nEach line passes through every generation.";
    return text + QString("\nEach line passes through the lowest and highest of every %1 generations.")
                      .arg(Numbers().toString(static_cast<qlonglong>(span)));
}

// The history's CSV, written whole or not at all, as the user's file. The
// working folder stays where it is: only "Save..." moves it.
void MeasuresPanel::Export() {
    if (history_.Overflowed()) {
        prompts_.message(this, QMessageBox::Warning,
                         QString("The run has gone on for more than %1 generations since its reset, too many to "
                                 "export from the window. brindle-measure writes the measures of a run of any length.")
                             .arg(Numbers().toString(static_cast<qlonglong>(MeasureHistory::Capacity))));
        return;
    }
    const QString path = prompts_.chooseCsvFile(this);
    if (path.isEmpty()) return;
    try {
        WriteWholeFile(QFile::encodeName(path).toStdString(), FileKind::Document,
                       [this](std::FILE* file) { return WriteMeasuresCsv(file, history_); });
    } catch (const FileError& error) {
        prompts_.message(this, QMessageBox::Critical, QString::fromStdString(error.Message()));
    }
}

}  // namespace brindle
