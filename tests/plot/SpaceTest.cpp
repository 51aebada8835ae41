/*
 * Checks how space points are projected onto the plane, in parallel through the images of the
 * three axes or centrally from an eye, and how lines, axes, text and curves are drawn through that
 * projection. Drawing tests turn on RecordPath and compare the recorded steps, each a target pixel
 * and whether the pen drew on the way there. The axis images are usually simple numbers, so
 * expected pixels can be worked out by hand.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "TestImage.h"

namespace {

const double kRoot3 = std::sqrt(3.0);

struct ProjectionCase {
    const char* Name;
    double X, Y, Z;
    double PX, PY;
};

// The tolerance is absolute for expected values up to 1 and relative beyond, which lets the same
// 1e-15 serve results near 1e20. A tolerance of 0 demands exact equality.
void ExpectProjections(const TImageIII& Image, std::initializer_list<ProjectionCase> Cases, double Tolerance)
{
    for (const ProjectionCase& C : Cases) {
        double PX, PY;
        Image.SpaceToPlane(C.X, C.Y, C.Z, PX, PY);
        EXPECT_NEAR(PX, C.PX, Tolerance * std::max(1.0, std::fabs(C.PX))) << C.Name;
        EXPECT_NEAR(PY, C.PY, Tolerance * std::max(1.0, std::fabs(C.PY))) << C.Name;
    }
}

TEST(Space, ParallelProjectionThroughTheAxisImages)
{
    TTestImage Image;
    ExpectProjections(Image, {{"constructor's images", 1, 1, 1, 0.7113248654051871, 0.8333333333333334}}, 1e-15);
    Image.SetAxisImages(5, 0, 0, 5, -1.5, -2);
    // The images are added up with the coordinates as weights: (1, 1, 1) gives 5 + 0 - 1.5 = 3.5
    // and 0 + 5 - 2 = 3.
    ExpectProjections(Image, {{"x", 1, 0, 0, 5, 0}, {"z", 0, 0, 1, -1.5, -2}, {"(1, 1, 1)", 1, 1, 1, 3.5, 3}}, 0);

    TTestImage Moved;
    Moved.SetTarget(1, 0, 0);
    Moved.SetAxisImages(5, 0, 0, 5, -1.5, -2);
    // Coordinates count from the target, so (2, 1, 1) lies (1, 1, 1) away from it and lands where
    // that point did above.
    ExpectProjections(Moved, {{"target", 1, 0, 0, 0, 0}, {"(2, 1, 1)", 2, 1, 1, 3.5, 3}}, 0);
}

TEST(Space, CentralProjectionFromTheDefaultEye)
{
    TTestImage Image;
    Image.SetCentral();
    // The expected values put the eye at (root 3, 1, 6) and stretch a point's offset from it by 6
    // / (6 - z). At z = 3 the factor is 2, giving root 3 - 2 root 3 = -root 3. From z = 6 on,
    // where the division would fail or change sign, the factor is 1e20.
    const double Far = kRoot3 - kRoot3 * 1e20;
    ExpectProjections(Image,
                      {
                          {"target", 0, 0, 0, 0, 0},
                          {"in the view plane", 1, 0, 0, 1, 0},
                          {"in front of the eye", 0, 0, 3, -kRoot3, -1},
                          {"the eye itself", kRoot3, 1, 6, kRoot3, 1},
                          {"level with the eye", 0, 0, 6, Far, 1 - 1e20},
                          {"beyond the eye", 0, 0, 7, Far, 1 - 1e20},
                      },
                      1e-15);
    // The central branch ignores axis images given directly.
    Image.SetAxisImages(5, 0, 0, 5, -1.5, -2);
    ExpectProjections(Image, {{"images ignored", 0, 0, 3, -kRoot3, -1}}, 1e-15);
}

TEST(Space, SpaceLineIsOneMoveAndOneLine)
{
    TTestImage Image;
    // The z axis has no image, so depth drops out: (4, 5, 6) goes to (4, 5), which at 20 dots is
    // pixel (80, -100).
    Image.SetAxisImages(1, 0, 0, 1, 0, 0);
    Image.RecordPath();
    Image.SpaceLine(1, 2, 3, 4, 5, 6);
    const std::vector<TTestImage::TPenStep> Expected = {{false, {20, -40}}, {true, {80, -100}}};
    EXPECT_EQ(Image.Path, Expected);
}

TEST(Space, SpaceAxesDrawsTheThreeSegmentsInOrder)
{
    TTestImage Image;
    Image.SetAxisImages(5, 0, 0, 5, -1.5, -2);
    Image.RecordPath();
    // The arguments are a start and an end for each axis in turn. The z segment ends at 1.5 times
    // (-1.5, -2), that is (-2.25, -3) in the plane and (-45, 60) in pixels.
    Image.SpaceAxes(0, 1.5, 0, 1.5, 0, 1.5);
    const std::vector<TTestImage::TPenStep> Expected = {
        {false, {0, 0}}, {true, {150, 0}}, {false, {0, 0}}, {true, {0, -150}}, {false, {0, 0}}, {true, {-45, 60}},
    };
    EXPECT_EQ(Image.Path, Expected);

    Image.Path.clear();
    Image.SpaceAxes(-1, 2, 0, 0, 0, 0); // the x segment, then two of length zero
    const std::vector<TTestImage::TPenStep> Degenerate = {
        {false, {-100, 0}}, {true, {200, 0}}, {false, {0, 0}}, {true, {0, 0}}, {false, {0, 0}}, {true, {0, 0}},
    };
    EXPECT_EQ(Image.Path, Degenerate);
}

TEST(Space, SpaceTextOutWritesWherePlaneTextOutWouldForTheProjectedPoint)
{
    TTestImage Space;
    Space.SetOrigin(50, 50);
    Space.Clear(clWhite);
    Space.SetAxisImages(5, 0, 1.5, 2, 0, 5);
    // The y axis image (1.5, 2) times 1.6 gives the plane point passed to PlaneTextOut below,
    // whose scale, angle and offset are left at their defaults.
    Space.SpaceTextOut("ｙ", 0, 1.6, 0);

    TTestImage Plane;
    Plane.SetOrigin(50, 50);
    Plane.Clear(clWhite);
    Plane.PlaneTextOut("ｙ", 1.5 * 1.6, 2 * 1.6);
    EXPECT_EQ(Space.Canvas().Bitmap(), Plane.Canvas().Bitmap());
    EXPECT_EQ(Space.Canvas().PenPos(), Plane.Canvas().PenPos());
}

// The parameters RecordingCurve was called with, in order. A plain function has no state of its
// own, so they are kept here and must be cleared before each trace that is checked.
std::vector<double> GParameters;

void RecordingCurve(double T, double& X, double& Y, double& Z)
{
    GParameters.push_back(T);
    X = T;
    Y = 0;
    Z = 0;
}

TEST(Space, TraceCurveStepsTheParameterByRepeatedAddition)
{
    struct Case {
        std::uint16_t N;
        double T0, T1;
    };
    // Besides a plain rising range, the cases cover a single segment, a falling range with a
    // negative step, and an empty range whose five points all coincide.
    for (const Case C : {Case{10, 0, 1}, Case{1, 2, 5}, Case{3, 1, -1}, Case{4, 0.5, 0.5}}) {
        TTestImage Image;
        Image.SetAxisImages(1, 0, 0, 1, 0, 0);
        Image.RecordPath();
        GParameters.clear();
        Image.TraceCurve(RecordingCurve, C.N, C.T0, C.T1);
        ASSERT_EQ(GParameters.size(), C.N + 1u);
        const double H = (C.T1 - C.T0) / C.N;
        double T = C.T0;
        for (std::size_t K = 0; K < GParameters.size(); ++K) {
            // The sum is built up here by the same additions, so exact equality holds; computing
            // T0 + K * H instead could differ in the last digits.
            EXPECT_EQ(GParameters[K], T) << "point " << K;
            T += H;
        }
        // N segments need N + 1 points: one move to the first, then a line to each of the others.
        ASSERT_EQ(Image.Path.size(), C.N + 1u);
        EXPECT_FALSE(Image.Path.front().Drawn);
        for (std::size_t K = 1; K < Image.Path.size(); ++K)
            EXPECT_TRUE(Image.Path[K].Drawn);
    }
    // Ten additions of 0.1 fall short of 1: the last point is not T1 itself.
    GParameters.clear();
    TTestImage Image;
    Image.TraceCurve(RecordingCurve, 10, 0, 1);
    EXPECT_EQ(GParameters.back(), 0.9999999999999999);
}

TEST(Space, TraceCurveWithNoSegmentsDrawsNothing)
{
    TTestImage Image;
    Image.RecordPath();
    GParameters.clear();
    // With no segments the curve function is not called even for the first point, and the pen does
    // not move.
    Image.TraceCurve(RecordingCurve, 0, 0, 1);
    EXPECT_TRUE(GParameters.empty());
    EXPECT_TRUE(Image.Path.empty());
}

TEST(Space, UnitCircleTracedInNinetyChordsClosesUp)
{
    TTestImage Image;
    Image.SetOrigin(50, 50);
    Image.SetAxisImages(1, 0, 0, 1, 0, 0);
    Image.RecordPath();
    Image.TraceCurve([](double T, double& X, double& Y, double& Z) { X = std::cos(T), Y = std::sin(T), Z = 0; }, 90, 0,
                     2 * M_PI);
    // Adding up the step leaves the last parameter slightly off a full turn, but the error is far
    // below half a pixel at a radius of 20, so both ends round to the same pixel.
    ASSERT_EQ(Image.Path.size(), 91u);
    EXPECT_EQ(Image.Path.front().To, Image.Path.back().To);
}

} // namespace
