/*
 * Checks how chart coordinates become pixels and how drawing through them behaves. A chart point
 * is multiplied by the dots per unit and added to the origin, with y turned over because pixel
 * rows grow downwards, then rounded and held within plus or minus kMax. Other tests cover when the
 * origin is set, and that changing the dots or clearing leaves other state untouched.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "TestImage.h"

namespace {

// The largest 32-bit int. Its negative serves as the lower limit, so the range is symmetric and
// any limit can be negated without overflow.
constexpr int kMax = 2147483647;

TEST(Chart, NewControlIsSmallWithOriginAtTheCornerAndTwentyDots)
{
    TTestImage Image;
    EXPECT_EQ(Image.Width(), 100);
    EXPECT_EQ(Image.Height(), 100);
    EXPECT_EQ(Image.Origin(), (TPoint{0, 0}));
    EXPECT_EQ(Image.Dots(), 20);
    int PX, PY;
    Image.ChartToPixel(1, 1, PX, PY);
    EXPECT_EQ((TPoint{PX, PY}), (TPoint{20, -20}));
}

TEST(Chart, ChartToPixelRoundsHalvesToEvenAndHoldsTheLimits)
{
    struct Case {
        double X, Y;
        TPoint Pixel;
    };
    // With the origin at (414, 328) and 20 dots, (-2.5, 0.75) gives 414 - 50 = 364 and 328 - 15 =
    // 313. The cases near the limits solve the same formula backwards, choosing X so that the
    // unrounded pixel lands on the wanted value.
    const Case Cases[] = {
        {0, 0, {414, 328}},
        {1, 1, {434, 308}},
        {-2.5, 0.75, {364, 313}},
        {0.125, 0.125, {416, 326}},      // 416.5 goes down, 325.5 goes up: both to even
        {0.375, -0.125, {422, 330}},     // 421.5 up to 422
        {0.025, 0, {414, 328}},          // 414.5 down to 414
        {-1e9, 1e9, {-kMax, -kMax}},     // beyond the range: the negative limit, never -2147483648
        {1e9, -1e9, {kMax, kMax}},
        {(2147483647.0 - 414) / 20, 0, {kMax, 328}},          // exactly on the limit
        {(2147483647.5 - 414) / 20, 0, {kMax, 328}},          // bound tested before rounding
        {(-2147483648.0 - 414) / 20, 0, {-kMax, 328}},
        {5e9, -5e9, {kMax, kMax}},
    };
    TTestImage Image;
    Image.SetOrigin(414, 328);
    for (const Case& C : Cases) {
        int PX, PY;
        Image.ChartToPixel(C.X, C.Y, PX, PY);
        EXPECT_EQ((TPoint{PX, PY}), C.Pixel) << C.X << ", " << C.Y;
    }
}

TEST(Chart, PixelRoundingAtAndAroundTheLimits)
{
    // Halves go to the even neighbour, so 1.5 and 2.5 both give 2, and 2147483646.5 stays one
    // below the limit. Values that would round beyond a limit stop at it.
    const std::pair<double, int> Cases[] = {
        {2147483647.0, kMax},   {2147483647.4, kMax},  {2147483647.5, kMax},   {5e9, kMax},
        {-2147483647.6, -kMax}, {-2147483648.0, -kMax}, {-3e9, -kMax},        {2147483646.5, 2147483646},
        {-0.5, 0},              {1.5, 2},              {2.5, 2},
    };
    for (auto [V, Expected] : Cases)
        EXPECT_EQ(PixelRound(V), Expected) << V;
}

TEST(Chart, NonFiniteValuesMapToTheLimits)
{
    EXPECT_EQ(PixelRound(std::numeric_limits<double>::infinity()), kMax);
    EXPECT_EQ(PixelRound(-std::numeric_limits<double>::infinity()), -kMax);
    // NaN compares false with everything, so its result depends on how the range test is written;
    // the lower limit is the one expected here.
    EXPECT_EQ(PixelRound(std::numeric_limits<double>::quiet_NaN()), -kMax);
}

TEST(Chart, ZeroDotsPutsEveryPointOnTheOrigin)
{
    TTestImage Image;
    Image.SetOrigin(414, 328);
    // With no dots per unit the product is zero for every finite coordinate, even -5e12, and only
    // the origin remains.
    Image.SetDots(0);
    int PX, PY;
    Image.ChartToPixel(123.4, -5e12, PX, PY);
    EXPECT_EQ((TPoint{PX, PY}), (TPoint{414, 328}));
}

TEST(Chart, TheOriginIsThePicturesCentreFromWhenThePictureIsMade)
{
    TQuorImage Image;
    Image.SetBounds(0, 0, 827, 657);
    // No picture, no origin yet: a paint does not make one.
    Image.Repaint();
    // The first Canvas() call makes the picture and puts the origin at half its size in whole
    // pixels: 827 / 2 = 413 and 657 / 2 = 328.
    EXPECT_EQ(Image.Origin(), (TPoint{0, 0}));
    Image.Canvas();
    EXPECT_EQ(Image.Origin(), (TPoint{413, 328}));
    // The picture keeps its size, and the origin its place, whatever the
    // control does after.
    Image.SetBounds(0, 0, 1500, 900);
    Image.Repaint();
    EXPECT_EQ(Image.Origin(), (TPoint{413, 328}));
}

TEST(Chart, ChangingDotsRedrawsNothing)
{
    TTestImage Image;
    Image.Clear(clWhite);
    // Discards the area that Clear marked as changed, so the next TakeChanged can report only what
    // SetDots did.
    Image.Canvas().TakeChanged();
    Image.SetDots(7);
    EXPECT_TRUE(Image.Canvas().TakeChanged().empty());
    EXPECT_EQ(Image.Dots(), 7);
    Image.ResetDots();
    EXPECT_EQ(Image.Dots(), 20);
}

TEST(Chart, ClearFillsWithTheColourAndKeepsBrushPenAndPosition)
{
    struct Case {
        TBrushStyle Style;
        TColor Color;
    };
    // Each case sets just one brush property, and the other must still have the value given in the
    // case after clearing.
    for (const Case C : {Case{bsSolid, clBlue}, Case{bsClear, clWhite}}) {
        TTestImage Image;
        TCanvas& Canvas = Image.Canvas();
        if (C.Style == bsClear)
            Canvas.Brush().SetStyle(bsClear);
        else
            Canvas.Brush().SetColor(C.Color);
        // A pen mode that combines with the pixels below would spoil the fill if Clear let it take
        // part, and the exact grey expected below would show it.
        Canvas.Pen() = {clRed, pmNotXor};
        Canvas.MoveTo(7, 9);
        Image.Clear(clGray);
        // Opposite corners of the 100 by 100 picture, so a fill that stops one row or column short
        // is noticed.
        EXPECT_EQ(Canvas.Bitmap().Pixel(0, 0), 0xFF808080u);
        EXPECT_EQ(Canvas.Bitmap().Pixel(99, 99), 0xFF808080u);
        EXPECT_EQ(Canvas.Brush().Style(), C.Style);
        EXPECT_EQ(Canvas.Brush().Color(), C.Color);
        EXPECT_EQ(Canvas.Pen().Color, clRed);
        EXPECT_EQ(Canvas.Pen().Mode, pmNotXor);
        EXPECT_EQ(Canvas.PenPos(), (TPoint{7, 9}));
    }
}

TEST(Chart, ChartLinesAndTextLandOnTheirPixels)
{
    TTestImage Image;
    Image.SetOrigin(50, 50);
    Image.Clear(clWhite);
    Image.SetPenColor(clRed);
    Image.ChartMoveTo(0, 0);
    // One unit is 20 pixels, so the line runs from x = 50 to x = 70. The end pixel is not drawn:
    // 69 is red and 70 still white.
    Image.ChartLineTo(1, 0);
    const TBitmap& Bitmap = Image.Canvas().Bitmap();
    EXPECT_EQ(Bitmap.Pixel(50, 50), 0xFFFF0000u);
    EXPECT_EQ(Bitmap.Pixel(69, 50), 0xFFFF0000u);
    EXPECT_EQ(Bitmap.Pixel(70, 50), 0xFFFFFFFFu);
    Image.ChartTextOut("ｘ", -1, 1);
    // The text starts at pixel (30, 30), and writing it moves the pen to the right along the same
    // row.
    EXPECT_EQ(Image.Canvas().PenPos().Y, 30);
    EXPECT_GT(Image.Canvas().PenPos().X, 30);
}

} // namespace
