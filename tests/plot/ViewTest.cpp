/*
 * Checks how the view direction, up vector, eye and target turn into the rotation matrix, the eye
 * in view coordinates and the screen images of the three axes. Each case sets up a fresh
 * TTestImage, so no view state carries over to the next. The matrix is compared entry by entry
 * through Rot(), while the eye and the axis images, which follow from it, are compared with
 * closed-form values.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "TestImage.h"

namespace {

const double kRoot3 = std::sqrt(3.0);
const double kHalfRoot2 = std::sqrt(0.5);

using TRows = std::array<std::array<double, 3>, 3>;

// A failure names the entry counting from 1: I = 0, J = 2 prints as R13.
void ExpectRows(const TImageIII& Image, const TRows& Rows, const char* Name)
{
    for (int I = 0; I < 3; ++I)
        for (int J = 0; J < 3; ++J)
            EXPECT_NEAR(Image.Rot()[I][J], Rows[I][J], 1e-15) << Name << " R" << I + 1 << J + 1;
}

// Doubles near 3.5 lie about 4.4e-16 apart, so the default allows two such steps there; a case
// with longer arithmetic passes a wider tolerance.
void ExpectAxisImages(const TAxisImages& Got, const TAxisImages& Expected, const char* Name, double Tolerance = 1e-15)
{
    EXPECT_NEAR(Got.XX, Expected.XX, Tolerance) << Name;
    EXPECT_NEAR(Got.XY, Expected.XY, Tolerance) << Name;
    EXPECT_NEAR(Got.YX, Expected.YX, Tolerance) << Name;
    EXPECT_NEAR(Got.YY, Expected.YY, Tolerance) << Name;
    EXPECT_NEAR(Got.ZX, Expected.ZX, Tolerance) << Name;
    EXPECT_NEAR(Got.ZY, Expected.ZY, Tolerance) << Name;
}

TEST(View, ConstructionEndsInTheDefaultParallelView)
{
    TTestImage Image;
    EXPECT_EQ(Image.ViewDir(), (TVector3{0, 0, 1}));
    EXPECT_EQ(Image.UpVector(), (TVector3{0, 1, 0}));
    ExpectRows(Image, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, "identity");
    EXPECT_EQ(Image.Target(), (TVector3{0, 0, 0}));
    EXPECT_EQ(Image.Eye(), (TVector3{1.7320508075688772, 1, 6}));
    EXPECT_EQ(Image.EyeView(), Image.Eye());
    EXPECT_TRUE(Image.Parallel());
    // Z leans by the eye's offset over its depth: -1.7320508 / 6 = -0.2886751 and -1 / 6 =
    // -0.1666667.
    EXPECT_EQ(Image.AxisImages(), (TAxisImages{1, 0, 0, 1, -0.28867513459481287, -0.16666666666666666}));
}

TEST(View, DirectionAndUpVectorBuildTheMatrix)
{
    struct Case {
        const char* Name;
        TVector3 Direction, Up;
        TRows Rows;
    };
    // Row 3 is the unit direction, row 2 the normalised part of up square to it, row 1 the cross
    // product of row 2 and row 3. Up (1, 1, 0) thus gives row 2 (0.707, 0.707, 0) and row 1
    // (0.707, -0.707, 0). An up vector that is zero or parallel to the direction has no such part,
    // so it adds no turn.
    const Case Cases[] = {
        {"direction normalised", {0, 0, 2}, {0, 1, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"along +x, first turn skipped", {1, 0, 0}, {0, 1, 0}, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
        {"along -x", {-1, 0, 0}, {0, 1, 0}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
        {"up along the direction, last turn skipped", {0, 1, 0}, {0, 1, 0}, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
        {"up along z", {0, 0, 1}, {0, 0, 5}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"up zero", {0, 0, 1}, {0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"up longer", {0, 0, 1}, {0, 2, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"up down", {0, 0, 1}, {0, -1, 0}, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
        {"up slanted", {0, 0, 1}, {1, 1, 0}, {{{kHalfRoot2, -kHalfRoot2, 0}, {kHalfRoot2, kHalfRoot2, 0}, {0, 0, 1}}}},
    };
    for (const Case& C : Cases) {
        TTestImage Image;
        Image.SetUpVector(C.Up.X, C.Up.Y, C.Up.Z);
        Image.SetViewDirection(C.Direction.X, C.Direction.Y, C.Direction.Z);
        ExpectRows(Image, C.Rows, C.Name);
    }
}

TEST(View, DerivedEyeAndAxisImages)
{
    {
        TTestImage Image;
        Image.SetViewDirection(1, 0, 0);
        EXPECT_NEAR(Image.EyeView().X, -6, 1e-15);
        EXPECT_NEAR(Image.EyeView().Y, 1, 1e-15);
        EXPECT_NEAR(Image.EyeView().Z, kRoot3, 1e-15);
        // An axis end (x, y, z) in view coordinates lands at x - z * EyeX / EyeZ. The X axis is
        // now (0, 0, 1), giving 0 + 6 / kRoot3 = 2 * kRoot3.
        ExpectAxisImages(Image.AxisImages(), {2 * kRoot3, -1 / kRoot3, 0, 1, -1, 0}, "along +x", 1e-14);
    }
    {
        TTestImage Image;
        Image.SetUpVector(0, -1, 0);
        ExpectAxisImages(Image.AxisImages(), {-1, 0, 0, -1, kRoot3 / 6, 1.0 / 6}, "upside down");
    }
    {
        TTestImage Image;
        Image.SetEyePoint(1, 2, 0); // the eye in the view plane
        EXPECT_EQ(Image.EyeView(), (TVector3{1, 2, 0}));
        // At zero depth the quotient is undefined; both Z images become -1e20, although the eye's
        // offsets differ.
        EXPECT_EQ(Image.AxisImages(), (TAxisImages{1, 0, 0, 1, -1e20, -1e20}));
    }
    {
        TTestImage Image;
        Image.SetTarget(1, 0, 0);
        EXPECT_NEAR(Image.EyeView().X, kRoot3 - 1, 1e-15);
        ExpectAxisImages(Image.AxisImages(), {1, 0, 0, 1, -0.1220084679281462, -1.0 / 6}, "target moved");
    }
}

TEST(View, AxisImagesGivenDirectlyStayUntilTheViewChanges)
{
    TTestImage Image;
    Image.SetAxisImages(5, 0, 0, 5, -1.5, -2);
    EXPECT_EQ(Image.AxisImages(), (TAxisImages{5, 0, 0, 5, -1.5, -2}));
    EXPECT_EQ(Image.EyeView(), (TVector3{1.7320508075688772, 1, 6}));
    ExpectRows(Image, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, "untouched");
    // The eye does not move, yet setting it must derive the images anew; skipping unchanged values
    // would leave the given ones.
    Image.SetEyePoint(1.7320508075688772, 1, 6);
    EXPECT_EQ(Image.AxisImages(), (TAxisImages{1, 0, 0, 1, -0.28867513459481287, -0.16666666666666666}));
}

TEST(View, ZeroDirectionLeavesTheViewAsItWas)
{
    TTestImage Image;
    Image.SetViewDirection(1, 0, 0);
    const TAxisImages Before = Image.AxisImages();
    // A zero vector has no unit direction, so direction, matrix and images must all stay at the +x
    // view.
    Image.SetViewDirection(0, 0, 0);
    EXPECT_EQ(Image.ViewDir(), (TVector3{1, 0, 0}));
    EXPECT_EQ(Image.AxisImages(), Before);
    ExpectRows(Image, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}, "kept");
}

} // namespace
