#include <QTest>

#include <gtest/gtest.h>

#include "Image.h"

namespace {

TEST(Image, PictureTakesTheSizeAtFirstUseAndKeepsIt)
{
    TImage Image;
    Image.resize(30, 20);
    EXPECT_FALSE(Image.HasPicture());
    Image.Canvas();
    Image.resize(50, 10);
    EXPECT_EQ(Image.Canvas().Bitmap().size(), QSize(30, 20));
}

TEST(Image, RepaintShowsTheBitmapAtOnce)
{
    TImage Image;
    Image.resize(20, 20);
    Image.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Image));
    int Repaints = 0;
    Image.OnRepaint = [&] { ++Repaints; };
    Image.Canvas().Pen() = {clRed, pmCopy};
    Image.Canvas().MoveTo(2, 5);
    Image.Canvas().LineTo(15, 5);
    Image.Repaint();
    EXPECT_EQ(Repaints, 1);
    // What the window shows, grabbed from the widget itself.
    const QImage Shown = Image.grab().toImage();
    EXPECT_EQ(Shown.pixel(2, 5), 0xFFFF0000u);
    EXPECT_EQ(Shown.pixel(14, 5), 0xFFFF0000u);
    EXPECT_EQ(Shown.pixel(15, 5), 0xFFFFFFFFu);
}

} // namespace
