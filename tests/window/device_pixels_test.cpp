// The picture at any device pixel ratio: whole device pixels per cell, no
// colour but the cells'.
#include "window/device_pixels.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace brindle {
namespace {

// A W x H picture whose every cell has a colour of its own.
QImage NumberedCells(int width, int height) {
    QImage cells(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) cells.setPixel(x, y, qRgb(x, y, 7));
    return cells;
}

// The lengths of the runs of equal cells along one axis; the cells must
// follow one another in order.
template <class CellAt>
std::vector<int> RunWidths(int length, CellAt cellAt) {
    std::vector<int> widths(1, 1);
    for (int d = 1; d < length; ++d) {
        const int step = cellAt(d) - cellAt(d - 1);
        EXPECT_TRUE(step == 0 || step == 1) << "at " << d;
        if (step == 1) widths.push_back(0);
        ++widths.back();
    }
    return widths;
}

TEST(DevicePixelsTest, EveryCellCoversWholeDevicePixelsOfItsOwnColour) {
    const QImage cells = NumberedCells(37, 23);
    for (const qreal ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        SCOPED_TRACE(ratio);
        QImage scaled;
        ScaleToDevicePixels(cells, ratio, scaled);
        ASSERT_EQ(scaled.width(), DevicePixels(37, ratio));
        ASSERT_EQ(scaled.height(), DevicePixels(23, ratio));
        EXPECT_EQ(scaled.devicePixelRatio(), ratio);
        // Along each axis the cells appear in order, each as a run of
        // floor(ratio) or floor(ratio) + 1 device pixels.
        for (const std::vector<int>& widths :
             {RunWidths(scaled.width(), [&](int dx) { return qRed(scaled.pixel(dx, 0)); }),
              RunWidths(scaled.height(), [&](int dy) { return qGreen(scaled.pixel(0, dy)); })}) {
            const std::set<int> distinct(widths.begin(), widths.end());
            EXPECT_GE(*distinct.begin(), static_cast<int>(ratio));
            EXPECT_LE(*distinct.rbegin() - *distinct.begin(), 1);
        }
        EXPECT_EQ(RunWidths(scaled.width(), [&](int dx) { return qRed(scaled.pixel(dx, 0)); }).size(), 37u);
        EXPECT_EQ(RunWidths(scaled.height(), [&](int dy) { return qGreen(scaled.pixel(0, dy)); }).size(), 23u);
        for (int dy = 0; dy < scaled.height(); ++dy)
            for (int dx = 0; dx < scaled.width(); ++dx)
                ASSERT_EQ(scaled.pixel(dx, dy), cells.pixel(qRed(scaled.pixel(dx, dy)), qGreen(scaled.pixel(dx, dy))));
    }
}

TEST(DevicePixelsTest, RatioOneIsTheCellsThemselves) {
    const QImage cells = NumberedCells(5, 4);
    QImage scaled;
    ScaleToDevicePixels(cells, 1.0, scaled);
    EXPECT_EQ(scaled, cells);
}

}  // namespace
}  // namespace brindle
