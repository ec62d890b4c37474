#include "window/run_updates.h"

#include <QLabel>
#include <QProgressBar>

namespace brindle {

void LatestRunUpdates::SetRange(std::int32_t low, std::int32_t high) {
    range_.store(std::uint64_t{static_cast<std::uint32_t>(low)} << 32 | static_cast<std::uint32_t>(high));
}

// The positions of a run are relaxed: each is only ever shown as the
// latest, and the join that ends a run orders its last report before the
// window's thread reads it.
void LatestRunUpdates::ShowOn(QProgressBar* bar, QLabel* readout) {
    if (const std::uint64_t range = range_.exchange(NoRange); range != NoRange)
        bar->setRange(static_cast<std::int32_t>(range >> 32), static_cast<std::int32_t>(range & 0xFFFFFFFFu));
    if (const std::int32_t position = position_.exchange(NoPosition); position != NoPosition) bar->setValue(position);
    if (const std::int64_t generation = readout_.exchange(NoReadout); generation != NoReadout)
        readout->setText(QString::number(generation));
}

}  // namespace brindle
