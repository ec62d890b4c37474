/*
 * Plots how far apart pairs of rows are after some steps against their distance before, computed
 * off the window's thread. SetRun and the steps box both lead to Compute, which copies the inputs
 * into a DerridaPairs and hands them to the job. The result comes back through Show, which stores
 * the points and slope, rewrites the heading and asks the plot to repaint. The plot keeps no data
 * of its own but reads the window's points at each paint.
 */
#include "window/derrida_window.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "window/close_keys.h"

namespace brindle {

// The plot on a square: distance before across, after up, both 0 to 1.
class DerridaWindow::Plot : public QWidget {
public:
    explicit Plot(const DerridaWindow& window) : window_(window) { setMinimumSize(320, 320); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        painter.setRenderHint(QPainter::Antialiasing);
        // Three text heights on each side leave room for the tick labels and axis titles. With a
        // text height of 16, a 320 by 320 widget has a margin of 48 and a side of 224; a tiny
        // widget still gets a side of 10.
        const int margin = fontMetrics().height() * 3;
        const int side = std::max(10, std::min(width(), height()) - 2 * margin);
        const QRectF square(margin, (height() - side) / 2.0, side, side);
        // Widget y grows downward, so the distance after is subtracted from the bottom. With that
        // side of 224, (0.5, 0.25) lands at (48 + 112, 272 - 56) = (160, 216).
        const auto at = [&](double before, double after) {
            return QPointF(square.left() + before * side, square.bottom() - after * side);
        };
        painter.setPen(QPen(palette().text().color(), 1));
        painter.drawRect(square);
        for (int k = 1; k < 4; ++k) {
            painter.setPen(QPen(QColor(220, 220, 220), 1));
            painter.drawLine(at(k / 4.0, 0), at(k / 4.0, 1));
            painter.drawLine(at(0, k / 4.0), at(1, k / 4.0));
        }
        painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
        painter.drawLine(at(0, 0), at(1, 1));
        painter.setPen(palette().text().color());
        const QFontMetrics metrics = fontMetrics();
        for (const double tick : {0.0, 0.5, 1.0}) {
            const QString text = QString::number(tick);
            painter.drawText(at(tick, 0) + QPointF(-metrics.horizontalAdvance(text) / 2.0, metrics.height()), text);
            painter.drawText(at(0, tick) + QPointF(-metrics.horizontalAdvance(text) - 4, metrics.ascent() / 2.0), text);
        }
        painter.drawText(QRectF(square.left(), square.bottom() + metrics.height(), side, metrics.height() * 1.5),
                         Qt::AlignCenter, "distance before");
        // The title is drawn around a turned origin so that it reads upward; restore() must undo
        // this before the curve is drawn.
        painter.save();
        painter.translate(square.left() - metrics.height() * 2.2, square.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-side / 2.0, -metrics.height(), side, metrics.height() * 1.5), Qt::AlignCenter,
                         "distance after");
        painter.restore();
        const std::vector<DerridaPoint>& points = window_.Points();
        // Before the first result there are only the axes, and front() below needs a point.
        if (points.empty()) return;
        QPainterPath curve(at(points.front().before, points.front().after));
        for (const DerridaPoint& point : points) curve.lineTo(at(point.before, point.after));
        painter.setPen(QPen(QColor(30, 90, 200), 2));
        painter.drawPath(curve);
        // Set only after the curve is drawn, since drawPath would fill the path with this brush.
        painter.setBrush(QColor(30, 90, 200));
        for (const DerridaPoint& point : points) painter.drawEllipse(at(point.before, point.after), 3, 3);
    }

private:
    const DerridaWindow& window_;
};

namespace {

// Stops the plot under way.
struct Stopped {};

}  // namespace

DerridaWindow::DerridaWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), job_([this](Computed computed) { Show(std::move(computed)); }) {
    setWindowTitle("Derrida plot");
    steps_ = new QSpinBox(this);
    steps_->setRange(1, 64);
    steps_->setToolTip("How many steps both rows of each pair take before their distance is measured.");
    // Connected after setRange, which has already moved the box from 0 to 1, so that change starts
    // nothing.
    connect(steps_, &QSpinBox::valueChanged, this, [this] { Compute(); });
    heading_ = new QLabel(this);
    heading_->setTextFormat(Qt::PlainText);
    heading_->setWordWrap(true);
    // Created without a parent; adding it to the layout below makes the window its owner.
    plot_ = new Plot(*this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Steps:", this));
    top->addWidget(steps_);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(heading_);
    layout->addWidget(plot_, 1);
    CloseOnWindowKeys(this);
    resize(480, 560);
}

void DerridaWindow::SetRun(int rule, int width, Edges edges) {
    // Opening the window again with the same run keeps the plot. The steps need no test here, as
    // their box calls Compute itself.
    if (rule == rule_ && width == width_ && edges == edges_) return;
    rule_ = rule;
    width_ = width;
    edges_ = edges;
    Compute();
}

// The box clamps to its range, so 100 becomes 64, and a value it already has starts no new plot.
void DerridaWindow::SetSteps(int steps) { steps_->setValue(steps); }

void DerridaWindow::Compute() {
    // The rule is -1 until the first SetRun, so a change of steps before it computes nothing.
    if (rule_ < 0 || width_ < 1) return;
    DerridaPairs pairs;
    pairs.rule = rule_;
    pairs.width = width_;
    pairs.edges = edges_;
    pairs.steps = steps_->value();
    pairs.samples = Samples;
    pairs.seed = Seed;
    // The pairs are captured by value, so the worker never reads members that the window's thread
    // may be changing.
    job_.Start([pairs](const std::stop_token& stop, std::atomic<int>&) -> std::optional<Computed> {
        // Throwing gets a stopped job out of the middle of either computation; the catch below
        // turns it into an empty result.
        const auto stopping = [&](std::int64_t) {
            if (stop.stop_requested()) throw Stopped{};
        };
        try {
            std::vector<DerridaPoint> points = DerridaCurve(pairs, DefaultDerridaCells(pairs.width), stopping);
            return Computed{pairs, std::move(points), DerridaCoefficient(pairs, stopping).slope};
        } catch (const Stopped&) {
            return std::nullopt;
        }
    });
}

void DerridaWindow::Show(Computed computed) {
    points_ = std::move(computed.points);
    slope_ = computed.slope;
    // The heading takes its numbers from the result, not from the members, which may have changed
    // since the job began.
    const DerridaPairs& pairs = computed.pairs;
    const QString where = pairs.edges == Edges::Ring
                              ? QString("a ring of %1 cells").arg(pairs.width)
                              : QString("%1 cells, %2 edges").arg(pairs.width).arg(EdgesName(pairs.edges).data());
    const auto steps = pairs.steps;
    // The text has %5 twice, and the one last arg fills both, with two decimals: 1.5 reads 1.50.
    heading_->setText(QString("Rule %1 on %2, after %3 %4: Derrida slope %5 (rows one cell apart then differ in %5 "
                              "cells, on average). Above the diagonal, the rule spreads a difference.")
                          .arg(pairs.rule)
                          .arg(where)
                          .arg(steps)
                          .arg(steps == 1 ? "step" : "steps")
                          .arg(slope_, 0, 'f', 2));
    plot_->update();
}

}  // namespace brindle
