/*
 * Enlarges a picture of cells to device pixels without blending colours. A table for each axis
 * first says which cell each device pixel shows, and the rows are then filled by looking up those
 * tables.
 */
#include "window/device_pixels.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace brindle {

namespace {

// For each device pixel along one axis, the cell it shows.
std::vector<int> CellOfDevicePixel(int cells, qreal ratio) {
    std::vector<int> cellOf;
    cellOf.reserve(static_cast<std::size_t>(DevicePixels(cells, ratio)));
    for (int cell = 0; cell < cells; ++cell) {
        // At ratio 1.5 three cells end at 1, 3 and 4, which gives the table 0, 1, 1, 2.
        const int end = DevicePixels(cell + 1, ratio);
        while (static_cast<int>(cellOf.size()) < end) cellOf.push_back(cell);
    }
    return cellOf;
}

}  // namespace

// A small tolerance, so that 2 * 1.5 is 3 however the product rounds.
int DevicePixels(int cells, qreal ratio) { return static_cast<int>(std::floor(cells * ratio + 1e-9)); }

void ScaleToDevicePixels(const QImage& cells, qreal ratio, QImage& scaled) {
    const std::vector<int> column = CellOfDevicePixel(cells.width(), ratio);
    const std::vector<int> row = CellOfDevicePixel(cells.height(), ratio);
    const int width = static_cast<int>(column.size());
    const int height = static_cast<int>(row.size());
    if (scaled.size() != QSize(width, height) || scaled.format() != cells.format())
        scaled = QImage(width, height, cells.format());
    // Set on every call, since a reused image may carry another ratio.
    scaled.setDevicePixelRatio(ratio);
    for (int dy = 0; dy < height; ++dy) {
        // Pixels are read and written as QRgb, so the format of `cells` must have 32 bits a pixel.
        auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(dy));
        // Device rows of the same cell row are identical, so the one just written is copied.
        if (dy > 0 && row[dy] == row[dy - 1]) {
            std::memcpy(to, scaled.constScanLine(dy - 1), static_cast<std::size_t>(width) * sizeof(QRgb));
            continue;
        }
        const auto* from = reinterpret_cast<const QRgb*>(cells.constScanLine(row[dy]));
        for (int dx = 0; dx < width; ++dx) to[dx] = from[column[dx]];
    }
}

}  // namespace brindle
