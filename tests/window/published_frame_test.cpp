// The frame the paint shows is the surface, pixel for pixel, in screen colours.
#include "window/published_frame.h"

#include <gtest/gtest.h>

namespace brindle {
namespace {

TEST(PublishedFrameTest, CopiesEveryRowOfASurfaceWhoseRowsArePaddedAndBack) {
    constexpr int Width = 21;  // not a whole number of cache lines
    constexpr int Height = 5;
    OffscreenSurface surface;
    surface.Create(Width, Height, 0);
    for (int py = 0; py < Height; ++py)
        for (int px = 0; px < Width; ++px) surface.SetPixel(px, py, MakeColor(px, py, 9));
    PublishedFrame frame;
    frame.Create(Width, Height, 0);

    frame.Publish(surface);
    EXPECT_TRUE(frame.TakeFresh());
    frame.Show([&](const QImage& shown) {
        ASSERT_EQ(shown.size(), QSize(Width, Height));
        for (int py = 0; py < Height; ++py)
            for (int px = 0; px < Width; ++px) ASSERT_EQ(shown.pixel(px, py), qRgb(px, py, 9)) << px << "," << py;
    });

    // What a save during a run writes: the surface's own colours again.
    OffscreenSurface copy;
    frame.CopyTo(copy);
    ASSERT_EQ(copy.Width(), Width);
    for (int py = 0; py < Height; ++py)
        for (int px = 0; px < Width; ++px) ASSERT_EQ(copy.Pixel(px, py), surface.Pixel(px, py)) << px << "," << py;
}

}  // namespace
}  // namespace brindle
