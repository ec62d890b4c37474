#pragma once

#include <QImage>

namespace brindle {

// The picture for a screen of `ratio` device pixels per logical pixel
// (Qt's device pixel ratio, 1 or more): cell column x covers the device
// columns floor(x * ratio) up to floor((x + 1) * ratio), and rows likewise,
// so every cell is a whole number of device pixels (one pixel more or less
// than its neighbours at fractional ratios) and shows only its own colour.
// The result is `scaled`, reused when its size is right, with its device
// pixel ratio set, so that drawn at a whole device pixel it maps one to one.
void ScaleToDevicePixels(const QImage& cells, qreal ratio, QImage& scaled);

// floor(cells * ratio): the device pixels that `cells` logical pixels cover.
int DevicePixels(int cells, qreal ratio);

}  // namespace brindle
