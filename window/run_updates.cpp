/*
 * Copies a run's reported progress into two widgets, leaving each as it was where nothing was
 * reported.
 */
#include "window/run_updates.h"

#include <QLabel>
#include <QProgressBar>

namespace brindle {

void ShowRunUpdates(LatestRunUpdates& updates, QProgressBar* bar, QLabel* readout) {
    const LatestRunUpdates::Reported reported = updates.Take();
    // Range before position: setValue ignores a value outside the bar's current range.
    if (reported.range) bar->setRange(reported.range->first, reported.range->second);
    if (reported.position) bar->setValue(*reported.position);
    if (reported.stepReadout) readout->setText(QString::number(*reported.stepReadout));
}

}  // namespace brindle
