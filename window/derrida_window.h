#pragma once

#include <QLabel>
#include <QSpinBox>
#include <QWidget>
#include <vector>

#include "core/derrida.h"
#include "core/edges.h"
#include "window/background_job.h"

namespace brindle {

// "Derrida plot": for the main window's rule, ring width and edges, the
// mean distance of pairs of random rows after some steps against their
// distance before (core/derrida.h), with the diagonal, above which a rule
// spreads damage, and the slope at the origin. Computed anew on a thread of
// its own (BackgroundJob) when the rule, the width, the edges or the steps
// change. Window's thread only.
class DerridaWindow : public QWidget {
public:
    // Pairs a point, and the seed they are drawn from: the plot of a run is
    // the same every time, and brindle-measure --derrida --samples 400
    // --seed 1 writes it.
    static constexpr std::int64_t Samples = 400;
    static constexpr std::uint64_t Seed = 1;

    explicit DerridaWindow(QWidget* parent);

    void SetRun(int rule, int width, Edges edges);
    void SetSteps(int steps);

    // Seams for tests.
    // Whether no plot is being computed.
    bool Ready() const { return !job_.Busy(); }
    QString Heading() const { return heading_->text(); }
    const std::vector<DerridaPoint>& Points() const { return points_; }
    double Slope() const { return slope_; }

private:
    class Plot;
    struct Computed {
        DerridaPairs pairs;
        std::vector<DerridaPoint> points;
        double slope = 0;
    };
    void Compute();
    void Show(Computed computed);

    QSpinBox* steps_;
    QLabel* heading_;
    Plot* plot_;
    int rule_ = -1;
    int width_ = 0;
    Edges edges_ = Edges::Ring;
    std::vector<DerridaPoint> points_;
    double slope_ = 0;
    BackgroundJob<Computed> job_;
};

}  // namespace brindle
