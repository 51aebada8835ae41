/*
 * Checks the mapping from plane to chart coordinates, which scales a point, turns it about the
 * origin and then shifts it. The setters only store the transformation and draw nothing; it takes
 * effect when a point or text is mapped later.
 */
#include <gtest/gtest.h>

#include "TestImage.h"

namespace {

struct PlaneCase {
    const char* Name;
    double SX, SY, Degrees, OX, OY;
    double X, Y;
    double CX, CY;
};

TEST(Plane, ScaleThenTurnThenShift)
{
    // The order matters when the scales differ. With scales (2, 1), a quarter turn and offset (10,
    // -8), the point (1, 0) becomes (2, 0), then (0, 2), then (10, -6); turning first would end at
    // (10, -7). The 6.123233995736766e-17 entries are the cosine of 90 degrees as computed in
    // double, since pi / 2 has no exact value there.
    const PlaneCase Cases[] = {
        {"fresh control", 1, 1, 0, 0, 0, 3, -2, 3, -2},
        {"offset only, origin", 1, 1, 0, 10, -8, 0, 0, 10, -8},
        {"offset only, (1, 1)", 1, 1, 0, 10, -8, 1, 1, 11, -7},
        {"quarter turn, x", 1, 1, 90, 0, 0, 1, 0, 6.123233995736766e-17, 1},
        {"quarter turn, y", 1, 1, 90, 0, 0, 0, 1, -1, 6.123233995736766e-17},
        {"scale before turn, x", 2, 1, 90, 10, -8, 1, 0, 10, -6},
        {"scale before turn, y", 2, 1, 90, 10, -8, 0, 1, 9, -8},
        {"450 degrees", 1, 1, 450, 0, 0, 1, 0, 0, 1},
        {"mirror", -1, 1, 0, 0, 0, 2, 3, -2, 3},
        {"flattened", 0, 0, 30, 4, 5, 7, -9, 4, 5},
    };
    for (const PlaneCase& C : Cases) {
        TTestImage Image;
        Image.SetScale(C.SX, C.SY);
        Image.SetAngle(C.Degrees);
        Image.SetOffset(C.OX, C.OY);
        double CX, CY;
        Image.PlaneToChart(C.X, C.Y, CX, CY);
        EXPECT_NEAR(CX, C.CX, 1e-15) << C.Name;
        EXPECT_NEAR(CY, C.CY, 1e-15) << C.Name;
    }
}

TEST(Plane, AngleIsKeptAsGivenWithItsCosineAndSine)
{
    TTestImage Image;
    EXPECT_EQ(Image.Angle(), 0);
    // Exact comparisons hold here because no rounding enters at angle 0, while 450 degrees below
    // needs a tolerance.
    EXPECT_EQ(Image.CosAngle(), 1);
    EXPECT_EQ(Image.SinAngle(), 0);
    Image.SetAngle(450);
    EXPECT_EQ(Image.Angle(), 450);
    EXPECT_NEAR(Image.CosAngle(), 0, 1e-15);
    EXPECT_NEAR(Image.SinAngle(), 1, 1e-15);
}

TEST(Plane, SettersLeaveTheCanvasAlone)
{
    TTestImage Image;
    Image.Clear(clWhite);
    // Empties the changed areas left by Clear, so whatever is reported later comes from the
    // setters.
    Image.Canvas().TakeChanged();
    const TBitmap Before = Image.Canvas().Bitmap();
    Image.SetOffset(3, 4);
    Image.SetAngle(33);
    Image.SetScale(2, 5);
    EXPECT_TRUE(Image.Canvas().TakeChanged().empty());
    EXPECT_EQ(Image.Canvas().Bitmap(), Before);
}

TEST(Plane, TextStaysUprightWithItsCornerAtTheTransformedPoint)
{
    TTestImage Reference;
    Reference.Clear(clWhite);
    Reference.ChartTextOut("ｘ", 1.5, -1);

    TTestImage Turned;
    Turned.Clear(clWhite);
    Turned.SetScale(3, 1);
    Turned.SetAngle(90);
    Turned.SetOffset(1.5, -2.5);
    Turned.PlaneTextOut("ｘ", 0.5, 0); // scaled to 1.5, turned onto (0, 1.5)
    // The shift by (1.5, -2.5) brings (0, 1.5) to (1.5, -1), the reference's corner. Equal bitmaps
    // then show that only the position was transformed and the glyph was neither widened nor
    // turned.
    EXPECT_EQ(Turned.Canvas().Bitmap(), Reference.Canvas().Bitmap());
}

} // namespace
