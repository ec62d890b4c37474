#pragma once

#include "session/run_updates.h"

class QLabel;
class QProgressBar;

namespace brindle {

// Shows what was reported since the last call on the progress bar and the
// step read-out. Window's thread.
void ShowRunUpdates(LatestRunUpdates& updates, QProgressBar* bar, QLabel* readout);

}  // namespace brindle
